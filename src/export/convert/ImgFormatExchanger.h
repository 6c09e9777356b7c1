// ImgFormatExchanger: one batch conversion job. The export command makes it,
// adds the selected files, lets the user set it up in its window
// (OpenSettingWindow) and, when the user chose to execute, queues the
// conversion (DoExchange). The job holds the files (pictures only, each
// once, by exact path: a picture of the file-type table, or a WebP), and
// the files it could not take with why, told with the run's own once the
// run has ended; the output format as a Mac type code ("JPEG",
// "TIFF", "PNGf", "BMPf") with its picture writer, the extension of the
// converted files and the destination folder (the first writable folder of
// an added file, until the user chooses another; a trash's "files" folder
// is never one).
//
// The job owns its window (made on first use, hidden between uses, closed
// with the job). Once queued, the task works on copies of the list and the
// writer.
//
// Main thread only; AddFile and SetLocation ask the disk, and may be called
// on a worker while the main thread leaves the job alone. A code no writer
// knows is told to the user (stop message) and leaves the job without a
// writer.
#pragma once

#include "core/errors/LeftOutFiles.h"
#include "core/lists/FList.h"
#include "runtime/FolderItem.h"

#include <QtCore/QString>
#include <memory>
#include <utility>
#include <vector>

class QWidget;

namespace kavio {

class KavioGraphicsExporter;
class TaskMng;
class TExchangeImgFormat;
class WinExchangeFormat;

class ImgFormatExchanger {
public:
    ImgFormatExchanger();
    ~ImgFormatExchanger();
    ImgFormatExchanger(const ImgFormatExchanger&) = delete;
    ImgFormatExchanger& operator=(const ImgFormatExchanger&) = delete;

    // Adds an existing picture file not listed yet; offers its folder as the
    // destination while the job has none. Any other file (gone, a folder,
    // not a picture) is noted with why, to be told when the run ends.
    void AddFile(const FolderItem& file);
    int Count() const { return fl_.Count(); }
    // The file at the 0-based index; nil outside.
    FolderItem GetFileAtIndex(int index) const { return fl_.GetFileAtIndex(index); }

    // A new writer for the code and the table's first extension of it.
    void SetFormat(const QString& code);
    void SetExtension(const QString& text) { extension_ = text; }
    // A missing folder clears the destination; a folder that cannot be
    // written to leaves it as it was.
    void SetLocation(const FolderItem& folder);
    // A folder the caller has just found writable (IsWritableFolder, on a
    // worker) becomes the destination, asking the disk nothing.
    void SetWritableLocation(const FolderItem& folder) { folder_ = folder; }
    QString GetFormat() const { return type_; }
    QString GetExtension() const { return extension_; }
    FolderItem GetLocation() const { return folder_; }
    // Nil when the code gave none.
    std::shared_ptr<KavioGraphicsExporter> Writer() const { return qtex_; }

    // Shows the job's window modally (within the parent when given, else
    // application-modally); true when the user chose to execute.
    bool OpenSettingWindow(QWidget* parent);
    WinExchangeFormat* SettingWindow() const { return settingW_; }
    // The writer's settings dialog, without a sample; false without a writer.
    bool OpenOptions();
    // Queues the conversion on the manager, or on a new one (one worker,
    // priority 5, its progress window shown) when none is given. When it
    // ends, the files left out are told in one message, those the job did
    // not take first; with copies not written, the user is told how many.
    std::shared_ptr<TExchangeImgFormat> DoExchange(const std::shared_ptr<TaskMng>& manager);

    // Whether a folder can take the converted files. Asks its disk.
    static bool IsWritableFolder(const FolderItem& folder);

private:
    FList fl_;
    // The files AddFile did not take, and why, in the order given.
    std::vector<std::pair<FolderItem, LeftOutFiles::Why>> refused_;
    QString type_;
    std::shared_ptr<KavioGraphicsExporter> qtex_;
    QString extension_;
    FolderItem folder_;
    WinExchangeFormat* settingW_ = nullptr;
};

} // namespace kavio

// SidePreviewIF: what the folder window asks of the previews it shows in its
// side bar (the side file preview, and the folder list box in the
// single-picture view). The window places ViewObject(), then compares
// GetFolder() with its current folder (SetFolder when they differ,
// UpdateFolder when they are the same), and finally compares GetTarget() with
// its current file (SetFile when they differ).
#pragma once

#include "model/KavioFile.h"
#include "model/KavioFolder.h"

class QWidget;

namespace kavio {

class SidePreviewIF {
public:
    virtual ~SidePreviewIF() = default;

    virtual bool AcceptFile(const KavioFileRef& file) = 0;
    virtual KavioFileRef GetTarget() const = 0;
    virtual void SetFile(const KavioFileRef& file) = 0;
    virtual void SetFolder(const KavioFolderRef& folder) = 0;
    // The control that shows the preview.
    virtual QWidget* ViewObject() = 0;
    virtual KavioFolderRef GetFolder() const = 0;
    virtual void UpdateFolder() = 0;
};

} // namespace kavio

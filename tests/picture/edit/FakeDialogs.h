// Scripted stand-ins for the settings dialogs of the edits, registered with
// PicEditDialogs while a FakeDialogs lives (the previous factories come back
// afterwards). Each dialog made answers the settings given here and records
// what the edit did with it.
#pragma once

#include "picture/edit/PicEditDialogs.h"

#include <QtCore/QStringList>
#include <memory>

namespace kavio::test {

struct DialogScript {
    DictionaryRef settings;       // answered by GetSettingDict (a copy)
    bool userOk = true;           // IsUserAnserOk
    Picture previewOfResult;      // the turn and filter dialogs' preview of the result
    // Filled as the edit drives the dialog.
    QStringList calls;
    Picture shownPicture;
};

class FakeDialogs {
public:
    FakeDialogs();
    ~FakeDialogs();
    FakeDialogs(const FakeDialogs&) = delete;
    FakeDialogs& operator=(const FakeDialogs&) = delete;

    // The scripts of the next dialogs made; the same script serves every one.
    std::shared_ptr<DialogScript> color = std::make_shared<DialogScript>();
    std::shared_ptr<DialogScript> resizer = std::make_shared<DialogScript>();
    std::shared_ptr<DialogScript> turn = std::make_shared<DialogScript>();
    std::shared_ptr<DialogScript> filter = std::make_shared<DialogScript>();

private:
    PicEditDialogs::SettingFactory oldColor_, oldResizer_;
    PicEditDialogs::TurnFactory oldTurn_;
    PicEditDialogs::FilterFactory oldFilter_;
};

// Removes every dialog factory while it lives.
class NoDialogs {
public:
    NoDialogs();
    ~NoDialogs();
    NoDialogs(const NoDialogs&) = delete;
    NoDialogs& operator=(const NoDialogs&) = delete;

private:
    PicEditDialogs::SettingFactory oldColor_, oldResizer_;
    PicEditDialogs::TurnFactory oldTurn_;
    PicEditDialogs::FilterFactory oldFilter_;
};

// A dictionary from alternating keys and values.
DictionaryRef Dict(std::initializer_list<std::pair<QString, Variant>> entries);

} // namespace kavio::test

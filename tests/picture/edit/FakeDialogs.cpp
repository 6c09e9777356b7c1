/*
 * Stands in for the picture-edit dialogs by swapping the factories that create them. A test fills
 * a script with the answers; the dialogs made from it return these and write down each call and
 * the picture shown. Script and dialogs are shared by pointer, so the test can still read the
 * record after the task has let its dialog go. The guard objects install their factories on
 * construction and put the former ones back on destruction, so they must be destroyed in reverse
 * order of creation.
 */
#include "FakeDialogs.h"

namespace kavio::test {

namespace {

// Each reader gets its own clone, so a task that alters its settings leaves the script as the test
// wrote it. No settings stay null.
DictionaryRef CopyOf(const DictionaryRef& d) { return d ? d->Clone() : nullptr; }

class FakeSettingDialog : public PicEditSettingExecutable {
public:
    FakeSettingDialog(std::shared_ptr<DialogScript> script, QString name)
        : script_(std::move(script)), name_(std::move(name)) {}
    bool IsUserAnserOk() override {
        script_->calls << QStringLiteral("IsUserAnserOk");
        return script_->userOk;
    }
    QString SigName() override { return name_; }
    DictionaryRef GetSettingDict() override {
        script_->calls << QStringLiteral("GetSettingDict");
        return CopyOf(script_->settings);
    }
    void ShowWithPreviwPicture(const Picture& picture, QWidget* window) override {
        // The entry tells whether a parent window was passed, so a test can check that without a
        // real window.
        script_->calls << (window ? QStringLiteral("Show in window") : QStringLiteral("Show"));
        script_->shownPicture = picture;
    }
    void CloseSetting() override { script_->calls << QStringLiteral("CloseSetting"); }

private:
    std::shared_ptr<DialogScript> script_;
    QString name_;
};

class FakeTurnDialog : public PicEditTurnDialog {
public:
    explicit FakeTurnDialog(std::shared_ptr<DialogScript> script) : script_(std::move(script)) {}
    void SetParmPreviewPic(const Picture& picture) override {
        script_->calls << QStringLiteral("SetParmPreviewPic");
        script_->shownPicture = picture;
    }
    void ShowModal() override { script_->calls << QStringLiteral("ShowModal"); }
    DictionaryRef GetSettingDict() override {
        script_->calls << QStringLiteral("GetSettingDict");
        return CopyOf(script_->settings);
    }
    Picture GetPreviewOfResult() override {
        script_->calls << QStringLiteral("GetPreviewOfResult");
        // Unlike the settings, the preview is handed out as the same object, so a test can compare
        // pointers.
        return script_->previewOfResult;
    }
    void Close() override { script_->calls << QStringLiteral("Close"); }

private:
    std::shared_ptr<DialogScript> script_;
};

class FakeFilterDialog : public PicEditFilterDialog {
public:
    explicit FakeFilterDialog(std::shared_ptr<DialogScript> script) : script_(std::move(script)) {}
    void SetPreviewSource(const Picture& picture) override {
        script_->calls << QStringLiteral("SetPreviewSource");
        script_->shownPicture = picture;
    }
    void ShowModal() override { script_->calls << QStringLiteral("ShowModal"); }
    DictionaryRef GetSettingDict() override {
        script_->calls << QStringLiteral("GetSettingDict");
        return CopyOf(script_->settings);
    }
    Picture GetPreviewOfresult() override {
        // Recorded with the interface's own spelling, which differs from the turn dialog's by a
        // small r; expected call lists must match it.
        script_->calls << QStringLiteral("GetPreviewOfresult");
        return script_->previewOfResult;
    }
    void Close() override { script_->calls << QStringLiteral("Close"); }

private:
    std::shared_ptr<DialogScript> script_;
};

} // namespace

FakeDialogs::FakeDialogs() {
    using namespace PicEditDialogs;
    // The lambda holds its own shared pointer to the script instead of this object, so a dialog
    // made from it does not depend on the guard's lifetime. The returned former factory is kept
    // for the destructor.
    oldColor_ = SetSettingDialogFactory(ChangeColorHSV(), [s = color] {
        return std::make_unique<FakeSettingDialog>(s, ChangeColorHSV());
    });
    oldResizer_ = SetSettingDialogFactory(PictureResizer(), [s = resizer] {
        return std::make_unique<FakeSettingDialog>(s, PictureResizer());
    });
    oldTurn_ = SetTurnDialogFactory([s = turn] { return std::make_unique<FakeTurnDialog>(s); });
    oldFilter_ = SetFilterDialogFactory([s = filter] { return std::make_unique<FakeFilterDialog>(s); });
}

FakeDialogs::~FakeDialogs() {
    using namespace PicEditDialogs;
    // Without this the fakes would stay installed for the tests that follow in the same process.
    SetSettingDialogFactory(ChangeColorHSV(), oldColor_);
    SetSettingDialogFactory(PictureResizer(), oldResizer_);
    SetTurnDialogFactory(oldTurn_);
    SetFilterDialogFactory(oldFilter_);
}

NoDialogs::NoDialogs() {
    using namespace PicEditDialogs;
    // An empty factory means that no dialog can be made, which lets a test reach the path where a
    // task finds none.
    oldColor_ = SetSettingDialogFactory(ChangeColorHSV(), {});
    oldResizer_ = SetSettingDialogFactory(PictureResizer(), {});
    oldTurn_ = SetTurnDialogFactory({});
    oldFilter_ = SetFilterDialogFactory({});
}

NoDialogs::~NoDialogs() {
    using namespace PicEditDialogs;
    // Puts back whatever was installed before, which may be the fakes of an enclosing guard.
    SetSettingDialogFactory(ChangeColorHSV(), oldColor_);
    SetSettingDialogFactory(PictureResizer(), oldResizer_);
    SetTurnDialogFactory(oldTurn_);
    SetFilterDialogFactory(oldFilter_);
}

DictionaryRef Dict(std::initializer_list<std::pair<QString, Variant>> entries) {
    DictionaryRef d = Dictionary::Create();
    for (const auto& [key, value] : entries) d->SetValue(key, value);
    return d;
}

} // namespace kavio::test

// Fixture of the copy-and-move tests: the temporary folder of FileOpsFixture,
// a collision question answered by script (recording every question), the
// message prompter answered by script, and small tree builders.
#pragma once

#include "../FileOpsFixture.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "fileops/copymove/CollisionQuestion.h"
#include "fileops/copymove/CopyMoveExecutor.h"
#include "support/FolderItemPrint.h"
#include "support/TestSupport.h"

#include <deque>
#include <map>
#include <unistd.h>
#include <vector>

namespace kavio::test {

// Answers from a queue; a question without an answer is cancelled.
class ScriptedQuestion : public CollisionQuestion {
public:
    struct Asked {
        QByteArray source, destination;
        bool isCopy = false;
    };
    void Answer(const QString& method, bool applyAll = false) { answers.push_back({true, method, applyAll}); }
    void Cancel() { answers.push_back({false, QString(), false}); }
    // The answer for a source of that name, whenever it is asked.
    void AnswerFor(const QByteArray& name, const QString& method) { byName[name] = {true, method, false}; }
    CollisionAnswer Ask(const FolderItem& source, const FolderItem& destination, bool isCopy) override {
        asked.push_back({source.PathBytes(), destination.PathBytes(), isCopy});
        if (byName.count(source.NameBytes())) return byName[source.NameBytes()];
        if (answers.empty()) return {};
        CollisionAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<CollisionAnswer> answers;
    std::map<QByteArray, CollisionAnswer> byName;
    std::vector<Asked> asked;
};

class CopyMoveFixture : public FileOpsFixture {
protected:
    void SetUp() override {
        FileOpsFixture::SetUp();
        question = std::make_shared<ScriptedQuestion>();
        prompter = std::make_shared<ScriptedPrompter>();
        scope = std::make_unique<ModMessage::ScopedPrompter>(prompter);
    }
    void TearDown() override {
        scope.reset();
        FileOpsFixture::TearDown();
    }

    FolderItem Dir(const char* rel) const {
        const FolderItem item = At(rel);
        EXPECT_EQ(QDir().mkpath(item.NativePath()), true);
        return item;
    }
    FolderItem Link(const char* rel, const QByteArray& target) const {
        EXPECT_EQ(symlink(target.constData(), At(rel).PathBytes().constData()), 0);
        return At(rel);
    }
    QByteArray Bytes(const char* rel) const { return ReadAll(At(rel).NativePath()); }
    bool Has(const char* rel) const { return At(rel).Exists(); }

    int CopyMove(const QList<FolderItem>& sources, const char* folder, bool copy, bool rename = false,
                 bool show = true) {
        return CopyMoveExecutor::CopyMove(sources, At(folder), copy, rename, show, question);
    }

    std::shared_ptr<ScriptedQuestion> question;
    std::shared_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<ModMessage::ScopedPrompter> scope;
};

} // namespace kavio::test

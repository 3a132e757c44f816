// The names the real file dialogs of Open, Save As, Import Sites and Export Sites return for
// what the user types in a folder: an existing file is used as it is, with an extension or
// without; a name without an extension that names no file gets the default extension; a
// name with another extension keeps it. The dialog's own checks (a file to open must exist,
// an existing file is replaced only when the user agrees) are made on the returned name.
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "ModalScript.h"
#include "SiteListFixture.h"
#include "config/ConfigDocument.h"
#include "editor/EditorResources.h"

namespace testsupport {

using namespace editor;  // the code under test
namespace {

using ::testing::Contains;
using ::testing::Not;

enum class Command { Open, SaveAs, Import, Export };

struct ChoiceCase {
    const char* name;
    Command command;
    const char* typed;
    std::vector<const char*> existing;  // files in the folder before
    const char* used;                   // the file the command reads or writes; none: cancelled
    const char* question;               // what the dialog asks first, if anything
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

// The host that names the file it is written in: "config.xml" holds config-xml.example.
std::string HostOf(const std::string& file) {
    std::string host = file;
    for (char& ch : host) {
        if (ch == '.') ch = '-';
    }
    return host + ".example";
}

class ChosenFileTest : public SiteListFixture, public ::testing::WithParamInterface<ChoiceCase> {
protected:
    // The folder the dialog shows, with nothing in it but the case's files.
    std::filesystem::path Folder() const { return folder_ / "files"; }
    std::string InFolder(const std::string& name) const { return (Folder() / name).string(); }

    // A file that tells where it came from: a document for Open, a page for Import, old
    // text for the commands that write.
    void Prepare(Command command, const std::string& name) {
        if (command == Command::Open) {
            config::ConfigDocument document;
            ASSERT_TRUE(document.LoadDefault());
            ASSERT_TRUE(document.AddBanned(HostOf(name)));
            ASSERT_TRUE(document.Save(InFolder(name)));
        } else if (command == Command::Import) {
            std::ofstream(InFolder(name))
                << "<html><body><a href=\"http://" + HostOf(name) + "/\">x</a></body></html>";
        } else {
            std::ofstream(InFolder(name)) << "old";
        }
    }
};

TEST_P(ChosenFileTest, TheDialogReturnsTheNameTheUserMeant) {
    const ChoiceCase& c = GetParam();
    StartWithSites({}, {"a.example"});
    Show(CATEGORY_BANNED);
    std::filesystem::create_directory(Folder());
    for (const char* name : c.existing) Prepare(c.command, name);
    QStringList asked;
    ModalScript dialog(QStringLiteral("FileDialog"), [&](QWidget& w) {
        auto& files = static_cast<QFileDialog&>(w);
        files.setDirectory(QString::fromStdString(Folder().string()));
        auto* name = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromLatin1(c.typed));
        // The dialog's own question, answered as a user who means it.
        QTimer question;
        QObject::connect(&question, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box == &w) return;
            asked << box->text();
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                yes->click();
            } else {
                box->accept();
            }
        });
        question.start(10);
        QTest::keyClick(name, Qt::Key_Return);
        question.stop();
        // Still open after its question: the user gives up.
        if (files.isVisible()) files.reject();
    });
    const int id = c.command == Command::Open     ? ID_FILE_OPEN
                   : c.command == Command::SaveAs ? ID_FILE_SAVE_AS
                   : c.command == Command::Import ? ID_SITES_IMPORT
                                                  : ID_SITES_EXPORT;
    Frame().OnCommand(id);
    Settle();
    EXPECT_EQ(dialog.Runs(), 1);
    EXPECT_EQ(asked, c.question ? QStringList{QString::fromUtf8(c.question)} : QStringList{});
    if (c.used == nullptr) {
        EXPECT_THAT(ViewNames(), ::testing::ElementsAre("a.example")) << "nothing imported";
        return;
    }
    const std::string used = InFolder(c.used);
    switch (c.command) {
        case Command::Open:
            EXPECT_EQ(Frame().Document().Location(), used);
            EXPECT_THAT(DocumentNames(false), ::testing::ElementsAre(HostOf(c.used)));
            break;
        case Command::Import:
            EXPECT_THAT(ViewNames(), Contains(HostOf(c.used)));
            for (const char* other : c.existing) {
                if (std::string_view(other) != c.used) {
                    EXPECT_THAT(ViewNames(), Not(Contains(HostOf(other))));
                }
            }
            break;
        case Command::SaveAs:
        case Command::Export: {
            const std::string written = ReadFile(used);
            EXPECT_NE(written, "old");
            EXPECT_NE(written.find(c.command == Command::SaveAs ? "<Palisar>" : "http://a.example"),
                      std::string::npos)
                << written;
            if (c.command == Command::SaveAs) {
                EXPECT_EQ(Frame().Document().Location(), used);
            }
            // Nothing was written under another name.
            for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
                const std::string name = entry.path().filename().string();
                if (name.rfind(c.typed, 0) == 0) {
                    EXPECT_EQ(entry.path().string(), used) << name;
                }
            }
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, ChosenFileTest,
    ::testing::Values(
        ChoiceCase{"Open_ExistingFileWithoutExtension",
                   Command::Open,
                   "config",
                   {"config", "config.xml"},
                   "config",
                   nullptr},
        ChoiceCase{"Open_TypedNameWithoutExtension",
                   Command::Open,
                   "fresh",
                   {"fresh.xml"},
                   "fresh.xml",
                   nullptr},
        ChoiceCase{"Open_OtherExtension",
                   Command::Open,
                   "doc.cfg",
                   {"doc.cfg", "doc.cfg.xml"},
                   "doc.cfg",
                   nullptr},
        ChoiceCase{"SaveAs_ExistingFileWithoutExtension",
                   Command::SaveAs,
                   "config",
                   {"config"},
                   "config",
                   "config already exists.\nDo you want to replace it?"},
        ChoiceCase{
            "SaveAs_TypedNameWithoutExtension", Command::SaveAs, "fresh", {}, "fresh.xml", nullptr},
        ChoiceCase{"SaveAs_TypedNameOfAnExistingXmlFile",
                   Command::SaveAs,
                   "kept",
                   {"kept.xml"},
                   "kept.xml",
                   "kept.xml already exists.\nDo you want to replace it?"},
        ChoiceCase{"SaveAs_OtherExtension", Command::SaveAs, "out.cfg", {}, "out.cfg", nullptr},
        ChoiceCase{"Import_ExistingFileWithoutExtension",
                   Command::Import,
                   "hosts",
                   {"hosts", "hosts.htm"},
                   "hosts",
                   nullptr},
        ChoiceCase{"Import_TypedNameWithoutExtension",
                   Command::Import,
                   "fresh",
                   {"fresh.htm"},
                   "fresh.htm",
                   nullptr},
        ChoiceCase{"Import_OtherExtension",
                   Command::Import,
                   "list.txt",
                   {"list.txt", "list.txt.htm"},
                   "list.txt",
                   nullptr},
        ChoiceCase{"Import_NoSuchFile",
                   Command::Import,
                   "none",
                   {},
                   nullptr,
                   "none.htm\nFile not found.\nPlease verify the correct file name was given."},
        ChoiceCase{"Export_ExistingFileWithoutExtension",
                   Command::Export,
                   "hosts",
                   {"hosts"},
                   "hosts",
                   "hosts already exists.\nDo you want to replace it?"},
        ChoiceCase{
            "Export_TypedNameWithoutExtension", Command::Export, "fresh", {}, "fresh.xml", nullptr},
        ChoiceCase{"Export_OtherExtension", Command::Export, "out.txt", {}, "out.txt", nullptr}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testsupport

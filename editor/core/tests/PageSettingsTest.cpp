// The two settings pages without their controls: what they show for a document and what
// a store writes back, with the history's step for a store that changed something.
#include <ostream>

#include "CoreFixture.h"
#include "config/PasswordHash.h"
#include "quillet/core/PageSettings.h"

namespace quillet::core::tests {
namespace {

// The tests write raw text into the document, load or store page values through the free
// functions, and read the raw text back. Set() goes past the history, so the steps counted later
// come from the stores alone.
class PageSettingsTest : public CoreFixture {
protected:
    // The base goes first, since core_ is used right after it. No location is stored, so Start()
    // ends at the default.
    void SetUp() override {
        CoreFixture::SetUp();
        core_->Session().Start();  // the built-in default
    }
    config::ConfigDocument& Doc() { return core_->Session().Document(); }
    void Set(const char* path, const char* text) { ASSERT_TRUE(Doc().SetText(path, text)) << path; }
    std::string Text(const char* path) {
        std::string text;
        EXPECT_TRUE(Doc().GetText(path, text)) << path;
        return text;
    }
    UndoHistory& History() { return core_->Session().History(); }
};

// mode and banners are the texts as the file holds them; the shown fields are what the page makes
// of them. Texts are used so that rows can hold values no control could produce.
struct GeneralLoadCase {
    const char* name;
    const char* mode;
    const char* banners;
    int shownMode;
    bool shownBanners;
    bool bannedBoxEnabled;
};
void PrintTo(const GeneralLoadCase& c, std::ostream* os) { *os << c.name; }

class GeneralLoadTest : public PageSettingsTest,
                        public ::testing::WithParamInterface<GeneralLoadCase> {};

TEST_P(GeneralLoadTest, TheModeAndTheSwitchesShowAsTheDocumentHoldsThem) {
    const GeneralLoadCase& c = GetParam();
    Set("Palisar/general/mode", c.mode);
    Set("Palisar/general/banners", c.banners);
    const GeneralValues values = LoadGeneral(Doc());
    EXPECT_EQ(values.mode, c.shownMode);
    EXPECT_EQ(values.banners, c.shownBanners);
    // Asked with the loaded mode, not the stored text, so a stored 7 counts as 0 and leaves the
    // box enabled.
    EXPECT_EQ(BannedBoxEnabled(values.mode), c.bannedBoxEnabled);
}

// Modes 0, 1 and 2 are kept, and anything outside, above or below, shows as 0. The box is disabled
// for mode 1 alone. For the switch, both 1 and true count as on, and an empty text as off.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeneralLoadTest,
    ::testing::Values(GeneralLoadCase{"visual", "0", "1", 0, true, true},
                      GeneralLoadCase{"only_allowed", "1", "0", 1, false, false},
                      GeneralLoadCase{"neither", "2", "true", 2, true, true},
                      GeneralLoadCase{"seven_shows_visual", "7", "", 0, false, true},
                      GeneralLoadCase{"minus_one_shows_visual", "-1", "1", 0, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageSettingsTest, TheDefaultDocumentShowsVisualModeTheThreeSwitchesAndNoPassword) {
    const GeneralValues values = LoadGeneral(Doc());
    EXPECT_EQ(values.mode, 0);
    EXPECT_TRUE(values.banners);
    EXPECT_TRUE(values.popup);
    EXPECT_TRUE(values.disbanned);
    EXPECT_FALSE(values.passwordEnable);
}

TEST_F(PageSettingsTest, AGeneralStoreWritesEverySwitchKeepsAStoredTwoAndIsOneStep) {
    Set("Palisar/general/mode", "2");
    PasswordMemo memo;
    // No button checked is different from mode 0: it means the mode is not written, which is how a
    // stored 2, for which the page has no button, survives a store.
    GeneralControls controls;  // neither radio button, every box clear
    StoreGeneral(core_->Session(), controls, memo);
    EXPECT_EQ(Text("Palisar/general/mode"), "2") << "nothing is written without a button";
    EXPECT_EQ(Text("Palisar/general/banners"), "0");
    EXPECT_EQ(Text("Palisar/general/disbanned"), "0");
    // One step for the whole store, though several switches changed. The single Undo() below
    // therefore has to bring back banners and popup together.
    ASSERT_EQ(History().Size(), 1u);
    EXPECT_EQ(History().NextUndo()->Target(), ChangeTarget::GeneralPage);
    core_->Session().Undo();
    EXPECT_EQ(Text("Palisar/general/banners"), "1");
    EXPECT_EQ(Text("Palisar/general/popup"), "1");
    // The same values again: written, but nothing changed, so no step.
    controls.mode = 0;
    controls.banners = controls.popup = controls.disbanned = true;
    // Brings the document to exactly what the controls will write, so the next store changes no
    // text. With the 2 still there, the mode alone would make a step.
    Set("Palisar/general/mode", "0");
    StoreGeneral(core_->Session(), controls, memo);
    EXPECT_FALSE(History().CanUndo());
    // A mode of 7 shows Visual Mode, and the store writes 0: a change.
    Set("Palisar/general/mode", "7");
    // What counts as a change is the stored text, not what the page shows: 7 and 0 look the same
    // on the page, yet writing 0 over 7 is a step, and undoing it gives back the 7.
    StoreGeneral(core_->Session(), controls, memo);
    EXPECT_EQ(Text("Palisar/general/mode"), "0");
    core_->Session().Undo();
    EXPECT_EQ(Text("Palisar/general/mode"), "7");
}

// A password is written only if Enable is checked and something was typed. The first two stores
// each lack one of the two, and the old plain text has to survive both.
TEST_F(PageSettingsTest, APasswordIsStoredHashedOnlyWhenTypedWithEnableAndOnceForOneText) {
    Set("Palisar/general/password/text", "old-plain");
    PasswordMemo memo;
    GeneralControls controls;
    controls.mode = 0;
    controls.typedPassword = "s3cret";
    StoreGeneral(core_->Session(), controls, memo);
    EXPECT_EQ(Text("Palisar/general/password/text"), "old-plain") << "Enable is not checked";
    controls.passwordEnable = true;
    controls.typedPassword.clear();
    StoreGeneral(core_->Session(), controls, memo);
    EXPECT_EQ(Text("Palisar/general/password/text"), "old-plain") << "nothing was typed";
    controls.typedPassword = "s3cret";
    StoreGeneral(core_->Session(), controls, memo);
    const std::string stored = Text("Palisar/general/password/text");
    EXPECT_TRUE(config::IsPasswordHash(stored)) << stored;
    EXPECT_TRUE(config::CheckPassword("s3cret", stored));
    // Counted after the first hashed store. Each new hash has its own salt, so without the memo
    // the second store would write a different text for the same password and add a step to the
    // history.
    const std::size_t steps = History().Size();
    StoreGeneral(core_->Session(), controls, memo);
    EXPECT_EQ(Text("Palisar/general/password/text"), stored) << "the same text, the same form";
    EXPECT_EQ(History().Size(), steps);
    // A new page showing has a new memo: a fresh salt.
    PasswordMemo fresh;
    StoreGeneral(core_->Session(), controls, fresh);
    EXPECT_NE(Text("Palisar/general/password/text"), stored);
    // Takes back only the store with the fresh memo, so the earlier hash returns exactly, salt
    // included.
    core_->Session().Undo();
    EXPECT_EQ(Text("Palisar/general/password/text"), stored);
}

TEST_F(PageSettingsTest, APasswordOf300CharactersIsStoredAsItsFirst259) {
    // 258 + 1 + 41 makes 300 characters but 301 bytes, as the accented letter takes two. The first
    // 259 characters end right after that letter, so a limit counted in bytes would cut it in
    // half.
    const std::string typed = std::string(258, 'x') + "\xC3\xA9" + std::string(41, 'y');
    EXPECT_EQ(PasswordPart(typed), std::string(258, 'x') + "\xC3\xA9");
    PasswordMemo memo;
    GeneralControls controls;
    controls.passwordEnable = true;
    controls.typedPassword = typed;
    StoreGeneral(core_->Session(), controls, memo);
    const std::string stored = Text("Palisar/general/password/text");
    EXPECT_TRUE(config::CheckPassword(std::string(258, 'x') + "\xC3\xA9", stored));
    // CheckPassword does not shorten what it is given. Whoever compares a typed password has to
    // pass it through PasswordPart first, or a long one will not match its own hash.
    EXPECT_FALSE(config::CheckPassword(typed, stored));
}

// Only the listed elements are overwritten; the others keep the default's values, which the
// expected parts show as 0.
struct ScheduleLoadCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> values;
    ScheduleValues::Part ie;
    ScheduleValues::Part self;
};
void PrintTo(const ScheduleLoadCase& c, std::ostream* os) { *os << c.name; }

class ScheduleLoadTest : public PageSettingsTest,
                         public ::testing::WithParamInterface<ScheduleLoadCase> {};

TEST_P(ScheduleLoadTest, ModesAndTimesShowAsStoredAndOutOfRangeValuesAsZero) {
    const ScheduleLoadCase& c = GetParam();
    for (const auto& [path, text] : c.values) Set(path, text);
    const ScheduleValues values = LoadSchedule(Doc());
    // Checks both groups with the same three comparisons. The pairs hold copies, so the loop does
    // not depend on the two structs.
    for (const auto& [shown, expected] :
         {std::pair{values.ie, c.ie}, std::pair{values.self, c.self}}) {
        EXPECT_EQ(shown.mode, expected.mode);
        EXPECT_EQ(shown.from, expected.from);
        EXPECT_EQ(shown.to, expected.to);
    }
    EXPECT_EQ(PickersEnabled(values.ie.mode), values.ie.mode == 1);
}

// Each value is judged alone: hour 25, minute 60 and minute -1 become 0 without touching their
// neighbours, and so do modes 5 and -3. The first row runs past midnight, from 22:15 to 6:45, and
// is shown as stored: the start need not come before the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleLoadTest,
    ::testing::Values(ScheduleLoadCase{"interval_and_always",
                                       {{"Palisar/schedule/ie/mode", "1"},
                                        {"Palisar/schedule/ie/interval/from/Hour", "22"},
                                        {"Palisar/schedule/ie/interval/from/Min", "15"},
                                        {"Palisar/schedule/ie/interval/to/Hour", "6"},
                                        {"Palisar/schedule/ie/interval/to/Min", "45"},
                                        {"Palisar/schedule/self/mode", "2"}},
                                       {1, {22, 15}, {6, 45}},
                                       {2, {0, 0}, {0, 0}}},
                      ScheduleLoadCase{"out_of_range",
                                       {{"Palisar/schedule/ie/mode", "5"},
                                        {"Palisar/schedule/ie/interval/from/Hour", "25"},
                                        {"Palisar/schedule/ie/interval/from/Min", "60"},
                                        {"Palisar/schedule/self/interval/to/Min", "-1"},
                                        {"Palisar/schedule/self/mode", "-3"}},
                                       {0, {0, 0}, {0, 0}},
                                       {0, {0, 0}, {0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageSettingsTest, AScheduleStoreWritesAllTenElementsAndUndoPutsThemBack) {
    // The text of the whole document, so the comparison after the undo also covers elements this
    // test does not read one by one.
    const std::string before = DocumentText();
    ScheduleControls controls;
    controls.ie = {1, {8, 30}, {17, 5}};
    // The times are written even though the group has no mode checked; only the mode element is
    // left as it was.
    controls.self = {std::nullopt, {23, 59}, {0, 1}};  // no button of the second group
    StoreSchedule(core_->Session(), controls);
    EXPECT_EQ(Text("Palisar/schedule/ie/mode"), "1");
    EXPECT_EQ(Text("Palisar/schedule/ie/interval/from/Hour"), "8");
    EXPECT_EQ(Text("Palisar/schedule/ie/interval/to/Min"), "5");
    EXPECT_EQ(Text("Palisar/schedule/self/interval/from/Min"), "59");
    EXPECT_EQ(Text("Palisar/schedule/self/interval/to/Min"), "1");
    EXPECT_EQ(Text("Palisar/schedule/self/mode"), "0") << "kept: no button was checked";
    ASSERT_TRUE(History().CanUndo());
    EXPECT_EQ(History().NextUndo()->Target(), ChangeTarget::SchedulePage);
    core_->Session().Undo();
    EXPECT_EQ(DocumentText(), before);
    core_->Session().Redo();
    EXPECT_EQ(Text("Palisar/schedule/ie/interval/from/Hour"), "8");
}

}  // namespace
}  // namespace quillet::core::tests

// FilterSettings against real documents: what LoadSettings reads in which mode, the host
// decisions, the two schedules and the filter's own activity.
#include "filter/FilterSettings.h"

#include "platform/HostServices.h"
#include "testsupport/ConfiguredLocation.h"
#include "testsupport/ScratchUser.h"
#include "support/SettingsFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::Interval;
using testsupport::SettingsFile;

// The clock seam: the filter reads the time of day through the host's GetLocalTime.
class FixedClock : public platform::HostServices {
public:
    void Set(int hour, int minute) {
        hour_ = hour;
        minute_ = minute;
    }
    // Only the hour and minute follow Set. The remaining fields stay constant, and the seconds are
    // 42 and not zero, so the case at 17:00 really asks about 17:00:42. That time still counts as
    // inside an interval ending at 17:00, which shows that whole minutes are compared.
    bool GetLocalTime(SYSTEMTIME* time) override {
        *time =
            SYSTEMTIME{2024, 5, 3, 17, static_cast<WORD>(hour_), static_cast<WORD>(minute_), 42, 0};
        return true;
    }

private:
    // A test that does not call Set runs at noon, so its result does not depend on when the tests
    // are run.
    int hour_ = 12;
    int minute_ = 0;
};

// Each test gets its own scratch user, clock and FilterSettings, so no list or activity carries
// over from one test to the next. A test describes its settings in a SettingsFile and passes it to
// Load, then asks settings_ for the decisions. Tests of failing loads call LoadSettings
// themselves, because Load requires success.
class FilterSettingsTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test stores settings
    // without a usable scratch user.
    void SetUp() override { ASSERT_TRUE(scratch_.Ok()); }

    // Stores the document and loads it into settings_.
    void Load(SettingsFile& file) {
        // The document has to be stored first, because LoadSettings takes no argument and finds it
        // through the stored location. A failed ASSERT_TRUE leaves only this helper, and the
        // calling test carries on after it.
        ASSERT_TRUE(file.Store(scratch_));
        ASSERT_TRUE(settings_.LoadSettings());
    }

    testsupport::ScratchUser scratch_;
    // The order of these members matters. services_ takes the address of clock_, so clock_ is
    // declared before it and, as members are destroyed in reverse, outlives it. settings_ comes
    // last, so it is created after the clock is in place and destroyed while it is still there.
    FixedClock clock_;
    platform::ScopedHostServices services_{&clock_};
    filter::FilterSettings settings_;
};

struct HostCase {
    const char* name;
    const char* host;
    bool allowed;
};

// Returns the names of the cases with a wrong answer, each followed by a space, or an empty string
// when all agree. Comparing that with "" shows every wrong row in one failure: if two rows were
// wrong, the message could read "parentDomain prefix ".
std::string Describe(const std::vector<HostCase>& cases, const filter::FilterSettings& settings) {
    std::string wrong;
    for (const HostCase& c : cases) {
        if (settings.IsHostAllowed(c.host) != c.allowed) wrong += std::string(c.name) + " ";
    }
    return wrong;
}

TEST_F(FilterSettingsTest, VisualModeRefusesExactlyTheBannedHosts) {
    SettingsFile file;
    file.Mode(config::VisualMode)
        .DisBanned(true)
        .Banned({"www.example.com", "Ads.Example.Net", "münchen.example"});
    file.Allowed({"allowed.example.org"});
    Load(file);
    EXPECT_EQ(settings_.BannedCount(), 3u);
    EXPECT_EQ(settings_.AllowedCount(), 0u) << "Allowed is read only in OnlyAllowedSites";
    const std::vector<HostCase> cases = {
        {"banned", "WWW.EXAMPLE.COM", false},
        {"bannedAnyCase", "www.Example.COM", false},
        {"storedMixedCase", "ADS.EXAMPLE.NET", false},
        {"nonAsciiUpperCased", "MÜNCHEN.EXAMPLE", false},
        {"parentDomain", "EXAMPLE.COM", true},
        {"subdomain", "ADS.WWW.EXAMPLE.COM", true},
        {"prefix", "WWW.EXAMPLE.CO", true},
        {"longer", "WWW.EXAMPLE.COMX", true},
        {"onlyAllowedListed", "ALLOWED.EXAMPLE.ORG", true},
        {"empty", "", true},
    };
    EXPECT_EQ(Describe(cases, settings_), "");
}

TEST_F(FilterSettingsTest, VisualModeWithoutDisBannedLoadsNoListAndAllowsAll) {
    SettingsFile file;
    file.Mode(config::VisualMode).DisBanned(false).Banned({"www.example.com"});
    Load(file);
    // The document does hold one banned host. The count of zero shows that the switch is applied
    // while loading, not just when a host is asked about.
    EXPECT_EQ(settings_.BannedCount(), 0u);
    EXPECT_TRUE(settings_.IsHostAllowed("WWW.EXAMPLE.COM"));
}

TEST_F(FilterSettingsTest, OnlyAllowedSitesAllowsTheListAndIgnoresBanned) {
    SettingsFile file;
    file.Mode(config::OnlyAllowedSites)
        .DisBanned(true)
        .Allowed({"www.example.com", "news.example.org"});
    // This host is on both lists. It is allowed because this mode does not load the banned list at
    // all, so there is no precedence between the lists to settle.
    file.Banned({"news.example.org"});
    Load(file);
    EXPECT_EQ(settings_.BannedCount(), 0u);
    const std::vector<HostCase> cases = {
        {"listed", "WWW.EXAMPLE.COM", true},
        {"listedAndBanned", "NEWS.EXAMPLE.ORG", true},
        {"withoutW", "EXAMPLE.COM", false},
        {"other", "ADS.EXAMPLE.NET", false},
        {"empty", "", false},
    };
    EXPECT_EQ(Describe(cases, settings_), "");
}

// An empty list in this mode means that nothing is allowed. It must not be taken for a list that
// was left out and therefore restricts nothing.
TEST_F(FilterSettingsTest, EmptyAllowedListRefusesEveryHost) {
    SettingsFile file;
    file.Mode(config::OnlyAllowedSites);
    Load(file);
    EXPECT_FALSE(settings_.IsHostAllowed("WWW.EXAMPLE.COM"));
    EXPECT_FALSE(settings_.IsHostAllowed(""));
}

TEST_F(FilterSettingsTest, OtherModeUsesNeitherList) {
    // Neither VisualMode nor OnlyAllowedSites.
    constexpr auto kGeneralModeTwo = static_cast<config::GeneralMode>(2);
    SettingsFile file;
    file.Mode(kGeneralModeTwo).DisBanned(true).Allowed({"a.example"}).Banned({"www.example.com"});
    Load(file);
    // Counts cannot be negative, so a sum of zero means that both lists are empty although the
    // document fills both.
    EXPECT_EQ(settings_.AllowedCount() + settings_.BannedCount(), 0u);
    EXPECT_TRUE(settings_.IsHostAllowed("WWW.EXAMPLE.COM"));
    EXPECT_TRUE(settings_.IsHostAllowed("ANYTHING.EXAMPLE"));
}

TEST_F(FilterSettingsTest, DuplicatesDifferingInCaseStayAndStillMatch) {
    SettingsFile file;
    file.Mode(config::VisualMode)
        .DisBanned(true)
        .Banned({"ads.example", "ADS.example", "Ads.Example"});
    Load(file);
    // The count is of stored entries, not of distinct hosts: three spellings of one name count as
    // three.
    EXPECT_EQ(settings_.BannedCount(), 3u);
    EXPECT_FALSE(settings_.IsHostAllowed("ADS.EXAMPLE"));
}

TEST_F(FilterSettingsTest, SelfScheduleDisableAlwaysLiftsEveryRestriction) {
    SettingsFile file;
    // Every restriction is switched on, and the allowed list is empty, which would refuse any
    // host. The permissive answers below can therefore come only from the filter being inactive.
    file.Mode(config::OnlyAllowedSites)
        .Banners(true)
        .Popup(true)
        .BrowserSchedule(config::DisableAlways)
        .SelfSchedule(config::DisableAlways);
    Load(file);
    EXPECT_FALSE(settings_.IsActive());
    EXPECT_TRUE(settings_.IsHostAllowed("NOT.ALLOWED.EXAMPLE"));
    EXPECT_FALSE(settings_.IsPopupBlockingOn());
    EXPECT_FALSE(settings_.IsBannerBlockingOn());
    EXPECT_TRUE(settings_.IsBrowserAllowedNow()) << "an inactive filter never stops the browser";
}

TEST_F(FilterSettingsTest, ActiveFilterAnswersItsSwitches) {
    SettingsFile file;
    // The two switches are given different values, so an answer taken from the wrong one would
    // show. The self schedule is left at the SettingsFile default, under which the filter is
    // active.
    file.Banners(true).Popup(false);
    Load(file);
    EXPECT_TRUE(settings_.IsActive());
    EXPECT_TRUE(settings_.IsBannerBlockingOn());
    EXPECT_FALSE(settings_.IsPopupBlockingOn());
}

struct ScheduleCase {
    const char* name;
    config::ScheduleMode mode;
    Interval interval;
    int hour, minute;
    bool expected;  // allowed (browser) or active (filter)
    // GoogleTest finds this function through the argument's type and prints the case name in
    // failure messages instead of the raw bytes of the struct.
    friend void PrintTo(const ScheduleCase& c, std::ostream* os) { *os << c.name; }
};

class ScheduleTest : public FilterSettingsTest,
                     public ::testing::WithParamInterface<ScheduleCase> {};

// Values the document may hold beyond the named ones: the filter treats them by its rule.
constexpr auto kScheduleModeSeven = static_cast<config::ScheduleMode>(7);
constexpr auto kScheduleModeMinusOne = static_cast<config::ScheduleMode>(-1);

// Both ends of an interval belong to it: with 9:00 to 17:00, the minutes 9:00 and 17:00 are
// disabled, while 8:59 and 17:01 are not. An interval from 0:00 to 0:00 covers that single minute,
// not the whole day. The two Always rows use times at which the interval alone would give the
// opposite answer, so they show that it is ignored.
const ScheduleCase kScheduleCases[] = {
    {"EnableAlways", config::EnableAlways, {9, 0, 17, 0}, 10, 0, true},
    {"DisableAlways", config::DisableAlways, {9, 0, 17, 0}, 3, 0, false},
    {"InsideInterval", config::DisableInInterval, {9, 0, 17, 0}, 10, 0, false},
    {"BeforeInterval", config::DisableInInterval, {9, 0, 17, 0}, 8, 59, true},
    {"FirstMinute", config::DisableInInterval, {9, 0, 17, 0}, 9, 0, false},
    {"LastMinute", config::DisableInInterval, {9, 0, 17, 0}, 17, 0, false},
    {"AfterInterval", config::DisableInInterval, {9, 0, 17, 0}, 17, 1, true},
    {"OtherModeIsInterval", kScheduleModeSeven, {9, 0, 17, 0}, 10, 0, false},
    {"OtherModeOutside", kScheduleModeMinusOne, {9, 0, 17, 0}, 18, 0, true},
    {"MidnightMinute", config::DisableInInterval, {0, 0, 0, 0}, 0, 0, false},
    {"AfterMidnightMinute", config::DisableInInterval, {0, 0, 0, 0}, 0, 1, true},
};

// Only the browser schedule is set. The filter itself has to be active for the rows that expect
// false, since an inactive filter lets the browser run at any time.
TEST_P(ScheduleTest, BrowserScheduleDecidesWhileActive) {
    const ScheduleCase& c = GetParam();
    SettingsFile file;
    file.BrowserSchedule(c.mode, c.interval);
    clock_.Set(c.hour, c.minute);
    Load(file);
    EXPECT_EQ(settings_.IsBrowserAllowedNow(), c.expected);
}

TEST_P(ScheduleTest, SelfScheduleSetsActivity) {
    const ScheduleCase& c = GetParam();
    SettingsFile file;
    file.SelfSchedule(c.mode, c.interval);
    // The clock is set before loading because the activity is read straight after Load, with no
    // call to UpdateFilterActivity in between.
    clock_.Set(c.hour, c.minute);
    Load(file);
    EXPECT_EQ(settings_.IsActive(), c.expected);
}

// Each row runs in both ScheduleTest tests, so a new row needs an answer that holds for the
// browser and for the filter alike. The names become part of the test names, so they must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Schedules, ScheduleTest, ::testing::ValuesIn(kScheduleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The document is loaded once and only the clock moves, so the changes come from
// UpdateFilterActivity alone: active at 8:59, inactive at 9:00 and active again at 17:01.
TEST_F(FilterSettingsTest, TimerTickReevaluatesTheSelfSchedule) {
    SettingsFile file;
    file.SelfSchedule(config::DisableInInterval, {9, 0, 17, 0});
    clock_.Set(8, 59);
    Load(file);
    EXPECT_TRUE(settings_.IsActive());
    clock_.Set(9, 0);
    settings_.UpdateFilterActivity();
    EXPECT_FALSE(settings_.IsActive());
    clock_.Set(17, 1);
    settings_.UpdateFilterActivity();
    EXPECT_TRUE(settings_.IsActive());
}

struct IntervalCase {
    const char* name;
    unsigned hour, minute;
    filter::ClockTime from, to;
    bool inside;
    friend void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.name; }
};

// IsInInterval is static and gets the time as arguments, so these cases need neither a document
// nor the replaced clock.
class IntervalTest : public ::testing::TestWithParam<IntervalCase> {};

// When the start is later than the end, the interval runs over midnight. From 22:00 to 6:00, 23:30
// is inside because it is after the start and 5:59 because it is before the end; noon is neither.
// Hours weigh before minutes: 10:59 is outside 9:30 to 10:15, although its hour equals that of the
// end.
TEST_P(IntervalTest, BothEndsInclusive) {
    const IntervalCase& c = GetParam();
    EXPECT_EQ(filter::FilterSettings::IsInInterval(c.hour, c.minute, c.from, c.to), c.inside);
}

// The start of -1 becomes later than any real time, so that interval counts as running over
// midnight. Noon is then neither after the start nor before 10:00, and lies outside.
INSTANTIATE_TEST_SUITE_P(
    Intervals, IntervalTest,
    ::testing::Values(IntervalCase{"Night_2200", 22, 0, {22, 0}, {6, 0}, true},
                      IntervalCase{"Night_2330", 23, 30, {22, 0}, {6, 0}, true},
                      IntervalCase{"Night_0559", 5, 59, {22, 0}, {6, 0}, true},
                      IntervalCase{"Night_0600", 6, 0, {22, 0}, {6, 0}, true},
                      IntervalCase{"Night_2159", 21, 59, {22, 0}, {6, 0}, false},
                      IntervalCase{"Night_0601", 6, 1, {22, 0}, {6, 0}, false},
                      IntervalCase{"Night_Noon", 12, 0, {22, 0}, {6, 0}, false},
                      IntervalCase{"Zero_0000", 0, 0, {0, 0}, {0, 0}, true},
                      IntervalCase{"Zero_0001", 0, 1, {0, 0}, {0, 0}, false},
                      IntervalCase{"Zero_2359", 23, 59, {0, 0}, {0, 0}, false},
                      IntervalCase{"Day_HourBeforeMinute", 10, 59, {9, 30}, {10, 15}, false},
                      IntervalCase{"Day_Inside", 10, 0, {9, 30}, {10, 15}, true},
                      // Negative numbers compare as huge unsigned ones.
                      IntervalCase{"NegativeFromIsLate", 12, 0, {-1, 0}, {10, 0}, false},
                      IntervalCase{"OutOfRangeToIsLate", 23, 0, {22, 0}, {25, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilterSettingsTest, PasswordFieldsAreRead) {
    SettingsFile file;
    file.Password("secret", true);
    Load(file);
    EXPECT_TRUE(settings_.PasswordEnable());
    EXPECT_EQ(settings_.PasswordText(), "secret");
}

// Nothing is stored for this scratch user, so there is no document to load. The filter then stays
// inactive and leaves hosts and browser unrestricted, rather than blocking everything.
TEST_F(FilterSettingsTest, MissingLocationFailsAndRestrictsNothing) {
    const platform::Result<void> loaded = settings_.LoadSettings();
    // This check is fatal because the next line reads the error, which belongs to a failed load.
    ASSERT_FALSE(loaded);
    EXPECT_FALSE(loaded.error().Message().empty()) << "a failed load says why";
    EXPECT_FALSE(settings_.IsActive());
    EXPECT_TRUE(settings_.IsBrowserAllowedNow());
    EXPECT_FALSE(settings_.IsBannerBlockingOn());
}

// A failed load says why, in the words the document gives.
struct FailureCase {
    const char* name;
    const char* content;  // null: nothing configured
    const char* cause;    // a part of the message
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class LoadFailureTest : public FilterSettingsTest,
                        public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoadFailureTest, GivesTheCause) {
    const FailureCase& c = GetParam();
    // With null content no location is stored, which is the state of a user who has configured
    // nothing.
    if (c.content) {
        ASSERT_TRUE(testsupport::StoreLocation(scratch_.WriteFile("case.xml", c.content)));
    }
    const platform::Result<void> loaded = settings_.LoadSettings();
    ASSERT_FALSE(loaded);
    // Only a part of the message is compared, because the rest may vary, such as the folder in
    // which the scratch file lies.
    EXPECT_NE(loaded.error().Message().find(c.cause), std::string::npos)
        << loaded.error().Message();
    EXPECT_FALSE(settings_.IsActive());
}

// The rows stop the load at three different stages: no location to read, well-formed XML that
// lacks a required element, and text that ends before its elements are closed.
INSTANTIATE_TEST_SUITE_P(
    Causes, LoadFailureTest,
    ::testing::Values(FailureCase{"NothingConfigured", nullptr, "no settings document"},
                      FailureCase{"MissingElement", "<Palisar><general/></Palisar>",
                                  "missing element Palisar/general/"},
                      FailureCase{"NotXml", "<Palisar><general>", "case.xml"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilterSettingsTest, InvalidDocumentFails) {
    const std::string path = scratch_.WriteFile("bad.xml", "<Palisar><general/></Palisar>");
    ASSERT_TRUE(testsupport::StoreLocation(path));
    EXPECT_FALSE(settings_.LoadSettings());
    EXPECT_FALSE(settings_.IsActive());
}

TEST_F(FilterSettingsTest, FailedReloadEmptiesListsAndStaysInactiveThroughTimerTicks) {
    SettingsFile file;
    file.Mode(config::OnlyAllowedSites)
        .Allowed({"www.example.com"})
        .BrowserSchedule(config::DisableAlways);
    Load(file);
    // Both restrictions must be in force before the reload fails. Otherwise the permissive answers
    // at the end would prove nothing.
    ASSERT_FALSE(settings_.IsHostAllowed("OTHER.EXAMPLE"));
    ASSERT_FALSE(settings_.IsBrowserAllowedNow());

    ASSERT_TRUE(testsupport::RemoveLocation());
    EXPECT_FALSE(settings_.LoadSettings());
    EXPECT_EQ(settings_.AllowedCount(), 0u);
    // The schedule timer re-evaluates activity every 30 seconds; with no settings it must
    // not switch the filter back on with the previous document's switches.
    settings_.UpdateFilterActivity();
    EXPECT_FALSE(settings_.IsActive());
    // An empty allowed list in an active filter would refuse this host, so it passes only because
    // the filter stayed inactive.
    EXPECT_TRUE(settings_.IsHostAllowed("OTHER.EXAMPLE"));
    EXPECT_TRUE(settings_.IsBrowserAllowedNow());
}

// Reloads build their lists in the memory the previous lists and loads used, whatever it
// held: a smaller list after a larger one, other names, and a load after that memory went
// back to the system, each decides by its own document alone.
TEST_F(FilterSettingsTest, ReloadsInKeptMemoryDecideByTheirOwnDocument) {
    const auto fileBanning = [](const std::string& prefix, int count) {
        auto file = std::make_unique<SettingsFile>();
        file->Mode(config::VisualMode).DisBanned(true);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(file->Document().AddBanned(prefix + std::to_string(i) + ".example"));
        return file;
    };
    // Counts how many of the hosts prefix0.example up to prefix(count-1).example are refused.
    // Asking for more names than were loaded also checks the ones beyond the list: 6,000 names
    // asked against 3,000 loaded must give 3,000.
    const auto bannedOf = [this](const std::string& prefix, int count) {
        int banned = 0;
        for (int i = 0; i < count; ++i)
            banned += !settings_.IsHostAllowed(
                filter::UpperCaseHost(prefix + std::to_string(i) + ".example"));
        return banned;
    };
    Load(*fileBanning("first-list-host", 20'000));
    ASSERT_EQ(bannedOf("first-list-host", 20'000), 20'000);
    Load(*fileBanning("second", 3'000));
    EXPECT_GT(settings_.SpareBytes(), 0u) << "the first list's memory is kept for a reload";
    EXPECT_EQ(bannedOf("second", 3'000), 3'000);
    EXPECT_EQ(bannedOf("second", 6'000), 3'000);
    // No name of the larger list may still be found in the memory it left behind.
    EXPECT_EQ(bannedOf("first-list-host", 20'000), 0);
    settings_.ReleaseSpareMemory();
    EXPECT_EQ(settings_.SpareBytes(), 0u);
    EXPECT_EQ(bannedOf("second", 3'000), 3'000) << "the loaded lists stay";
    // This load starts with no spare memory and brings a longer list than the one it replaces,
    // 5,000 names after 3,000.
    Load(*fileBanning("third", 5'000));
    EXPECT_EQ(bannedOf("third", 6'000), 5'000);
    EXPECT_EQ(bannedOf("second", 3'000), 0);
}

// The same host is banned by the first document and allowed by the second, so its answer has to
// turn from refused to allowed. The banned list must be empty afterwards, because the new mode
// does not load one.
TEST_F(FilterSettingsTest, ReloadTakesTheNewDocument) {
    SettingsFile first;
    first.Mode(config::VisualMode).DisBanned(true).Banned({"ads.example.net"});
    Load(first);
    ASSERT_FALSE(settings_.IsHostAllowed("ADS.EXAMPLE.NET"));

    SettingsFile second;
    second.Mode(config::OnlyAllowedSites).Allowed({"ads.example.net"});
    Load(second);
    EXPECT_TRUE(settings_.IsHostAllowed("ADS.EXAMPLE.NET"));
    EXPECT_FALSE(settings_.IsHostAllowed("WWW.EXAMPLE.COM"));
    EXPECT_EQ(settings_.BannedCount(), 0u);
}

}  // namespace

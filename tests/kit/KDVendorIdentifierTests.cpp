/*
 * Checks that the vendor identifier is an upper-case UUID kept in user defaults. It is made on the
 * first ask and read back by a fresh store over the same file. Another file gets a different one.
 * A stored value that is not a UUID is replaced.
 */
#include "KeluBrimble/KDVendorIdentifier.h"

#include "KitTestSupport.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

bool isUpperCaseUuid(std::string const& text)
{
    // g_uuid_string_is_valid checks the hyphenated form; the islower scan then rejects any
    // lower-case hex letter.
    return g_uuid_string_is_valid(text.c_str()) && std::none_of(text.begin(), text.end(), [](unsigned char c) { return std::islower(c); });
}

} // namespace

TEST(KDVendorIdentifier, IsMadeOnceAndKeptAcrossLaunches)
{
    kittest::TempFolder folder;
    auto file = folder.path() / "defaults.plist";
    std::string first;
    {
        core::UserDefaults store(file);
        first = KDVendorIdentifier::in(store);
        EXPECT_TRUE(isUpperCaseUuid(first)) << first;
        EXPECT_EQ(KDVendorIdentifier::in(store), first);
    }
    core::UserDefaults relaunched(file);
    EXPECT_EQ(KDVendorIdentifier::in(relaunched), first);

    kittest::TempFolder otherInstall;
    core::UserDefaults other(otherInstall.path() / "defaults.plist");
    EXPECT_NE(KDVendorIdentifier::in(other), first);
}

TEST(KDVendorIdentifier, ReplacesAStoredValueThatIsNotAUuid)
{
    kittest::TempFolder folder;
    core::UserDefaults store(folder.path() / "defaults.plist");
    for (core::Value bad : { core::Value("not-a-uuid"), core::Value(""), core::Value(42) }) {
        store.setObject(KDVendorIdentifier::kDefaultsKey, bad);
        std::string made = KDVendorIdentifier::in(store);
        EXPECT_TRUE(isUpperCaseUuid(made)) << made;
        EXPECT_EQ(store.stringForKey(KDVendorIdentifier::kDefaultsKey), made);
    }
    // A valid lower-case UUID is kept but answered in upper case.
    store.setString(KDVendorIdentifier::kDefaultsKey, "6f1c2a7e-2b51-4c0d-9f0b-1d2e3f405162");
    EXPECT_EQ(KDVendorIdentifier::in(store), "6F1C2A7E-2B51-4C0D-9F0B-1D2E3F405162");
}

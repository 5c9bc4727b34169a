// Listing and deleting sub-keys of the settings store.
#include <gtest/gtest.h>

#include "CommonLib/Registry.h"

namespace Orvalin::Registry {
namespace {

// The steps build on each other: each listing shows what the deletes before it left, first through
// the object that made the keys, then through one opened for reading alone.
TEST(RegistrySubKeys, ListedSortedInSmallLettersAndDeletedWithEverythingBelow)
{
    auto parent = LocalMachineKey::Instance()->CreateKey(L"Software\\KelSubKeyTest");
    // Creating the deep key makes Beta as well, and only Beta, as a direct child, is listed.
    parent->CreateKey(L"Beta\\Deep")->NewValue(L"V")->SetString(L"x");
    parent->CreateKey(L"alpha");
    parent->CreateKey(L"Caf\u00e9 100% sure");
    EXPECT_EQ(parent->SubKeyNames(), (std::vector<std::wstring>{L"alpha", L"beta", L"caf\u00e9 100% sure"}));

    EXPECT_TRUE(parent->DeleteKey(L"BETA"));
    EXPECT_FALSE(parent->KeyExists(L"Beta\\Deep"));
    EXPECT_FALSE(parent->DeleteKey(L"Beta"));
    EXPECT_TRUE(parent->DeleteKey(L"caf\u00e9 100% SURE"));
    // An empty name would be the key itself.
    EXPECT_FALSE(parent->DeleteKey(L""));
    EXPECT_EQ(parent->SubKeyNames(), (std::vector<std::wstring>{L"alpha"}));

    auto readOnly = LocalMachineKey::Instance()->OpenKey(L"Software\\KelSubKeyTest", {}, {Access::Read});
    EXPECT_EQ(readOnly->SubKeyNames(), (std::vector<std::wstring>{L"alpha"}));
    // Lacking the right throws, while a missing name just gives false. The key alpha therefore
    // remains, and goes with its parent in the next step.
    EXPECT_THROW(readOnly->DeleteKey(L"alpha"), Exception);
    EXPECT_TRUE(LocalMachineKey::Instance()->DeleteKey(L"Software\\KelSubKeyTest"));
    EXPECT_FALSE(LocalMachineKey::Instance()->KeyExists(L"Software\\KelSubKeyTest"));
}

}  // namespace
}  // namespace Orvalin::Registry

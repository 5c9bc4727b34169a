// The keys of the global naming convention rows.
#include <gtest/gtest.h>

#include <cstdint>

#include "CommonLib/tests/ErrorOf.h"
#include "KelObjectType/NamingRows.h"

namespace Orvalin::KelObjectType {
namespace {

using Orvalin::Testing::ErrorOf;

// The object name is a stem, an underscore and a word for the group: key 6 with group 0 gives dim,
// _ and source.
TEST(NamingRows, StemAndGroupWord)
{
    // The base name is the usual stem. For 27, 29 and 30 it depends on the group: edw_script keeps
    // the base name, normal_update does not. An unknown group leaves the word empty but keeps the
    // underscore.
    const struct {
        std::int32_t key;
        std::int32_t group;
        const wchar_t* object;
    } cases[] = {
        {6, 0, L"dim_source"},
        {2, 0, L"fact_kpi_source"},
        {5, 3, L"fact_load"},
        {5, 7, L"fact_update"},
        {5, 5, L"fact_build"},
        {5, 6, L"fact_get"},
        {8, 3, L"load_load"},
        {8, 4, L"load_script"},
        {13, 3, L"exp_load"},
        {18, 5, L"view_build"},
        {12, 6, L"dim_view_get"},
        // Procedure groups of the data-vault and normal types take other stems.
        {27, 7, L"normal_update"},
        {27, 4, L"edw_script"},
        {29, 6, L"Satellite_get"},
        {29, 2, L"sat_key"},
        {30, 1, L"lnk_index"},
        {30, 5, L"Link_build"},
        {28, 0, L"hub_source"},
        // Keys without a base name, and groups without a word.
        {1, 0, L"_source"},
        {6, 8, L"dim_"},
        {6, -1, L"dim_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetMetaNamesObject(c.key, c.group), c.object) << c.key << "/" << c.group;
    // Unlike an unknown group, an unknown key is an error.
    for (std::int32_t key : {0, -1, 34, 69})
        EXPECT_EQ(ErrorOf([key] { GetMetaNamesObject(key, 0); }), "Invalid object type") << key;

    EXPECT_EQ(NamingGroupToString(NamingGroup::PostProcedure), L"Post Procedure");
    EXPECT_EQ(NamingGroupToString(NamingGroup::UpdateProcedure), L"Update Procedure");
    // Group 8 fails here, while GetMetaNamesObject accepts it and merely adds no word.
    EXPECT_EQ(ErrorOf([] { NamingGroupToString(static_cast<NamingGroup>(8)); }), "Invalid naming group value");
}

}  // namespace
}  // namespace Orvalin::KelObjectType

// One read of many names: which names it answers, with what, and which it
// leaves to the repository's own comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Deployment/ObjectNameSnapshot.h"
#include "Deployment/tests/unit/NullDeployerDataAccess.h"

namespace Orvalin::Deployment {
namespace {

using Answer = ObjectNameSnapshot::Answer;

struct SnapshotCase {
    const char* what;
    std::vector<CString> names;
    std::vector<NamedObject> rows;
    CString asked;
    Answer answer;
    int key;  // of the object found
};

TEST(ObjectNameSnapshot, AnswersWhereTheRepositoryWouldAnswerAlike)
{
    const std::vector<SnapshotCase> cases = {
        {"a name that meets no row", {L"fact_a", L"fact_b"}, {{L"fact_b", 7, 5}}, L"fact_a", Answer::Absent, -1},
        {"the row of another case", {L"fact_a"}, {{L"FACT_A", 7, 5}}, L"fact_a", Answer::Present, 7},
        {"the first of several rows",
         {L"fact_a"},
         {{L"Fact_A", 9, 5}, {L"fact_a", 3, 5}},
         L"fact_a",
         Answer::Present,
         9},
        {"a name asked in another case", {L"fact_a"}, {{L"fact_a", 7, 5}}, L"FACT_A", Answer::Unknown, -1},
        {"a name not among those read", {L"fact_a"}, {}, L"fact_b", Answer::Unknown, -1},
        {"two spellings of a found name", {L"fact_a", L"FACT_A"}, {{L"fact_a", 7, 5}}, L"fact_a", Answer::Unknown, -1},
        {"two spellings of a missing name", {L"fact_a", L"FACT_A"}, {}, L"FACT_A", Answer::Absent, -1},
        {"a third spelling of a missing name", {L"fact_a", L"FACT_A"}, {}, L"Fact_A", Answer::Unknown, -1},
        {"the same spelling twice", {L"fact_a", L"fact_a"}, {{L"fact_a", 7, 5}}, L"fact_a", Answer::Present, 7},
        {"a name beyond ASCII", {L"f\u00e4ct"}, {}, L"f\u00e4ct", Answer::Unknown, -1},
        {"a name ending in a blank", {L"fact_a "}, {}, L"fact_a ", Answer::Unknown, -1},
        {"a name with a backslash", {L"fact\\a"}, {}, L"fact\\a", Answer::Unknown, -1},
        {"an empty name", {L""}, {}, L"", Answer::Unknown, -1},
        {"a row that no name meets here",
         {L"fact_a", L"fact_b"},
         {{L"fact_\u0131", 4, 5}},
         L"fact_b",
         Answer::Unknown,
         -1},
        {"a row beyond ASCII",
         {L"fact_a"},
         {{L"fact_a", 7, 5}, {L"FACT_\u00c4", 4, 5}},
         L"fact_a",
         Answer::Unknown,
         -1},
        {"a quote in the name", {L"o'brien"}, {{L"O'BRIEN", 7, 5}}, L"o'brien", Answer::Present, 7},
    };
    for (const SnapshotCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ObjectNameSnapshot snapshot(c.names, c.rows);
        NamedObject found;
        EXPECT_EQ(snapshot.Find(c.asked, &found), c.answer);
        if (c.answer == Answer::Present) {
            EXPECT_EQ(found.Key, c.key);
        }
    }
    EXPECT_EQ(ObjectNameSnapshot().Find(L"fact_a"), Answer::Unknown);
}

TEST(ObjectNameSnapshot, TypeKeysOfTheObjectsFound)
{
    const ObjectNameSnapshot snapshot({L"fact_a", L"proc_b"},
                                      {{L"fact_a", 7, 5}, {L"PROC_B", 8, -1}, {L"proc_b", 9, 1}});
    EXPECT_EQ(snapshot.TypeKeyOf(7), 5);
    EXPECT_EQ(snapshot.TypeKeyOf(8), -1);
    // Not the first of its name: the snapshot does not keep it.
    EXPECT_EQ(snapshot.TypeKeyOf(9), std::nullopt);
}

// A data access that answers names one by one from its rows, counting the
// questions, and reads them as a set when allowed to.
class NameAccess : public Testing::NullDeployerDataAccess {
public:
    std::vector<NamedObject> rows;
    bool readsSets = true;
    int asked = 0;
    int setReads = 0;

    std::optional<std::vector<NamedObject>> FindObjectsNamed(const std::vector<CString>& names) override
    {
        ++setReads;
        if (!readsSets)
            return std::nullopt;
        std::vector<NamedObject> found;
        for (const NamedObject& row : rows)
            if (std::find(names.begin(), names.end(), row.Name) != names.end())
                found.push_back(row);
        return found;
    }
    bool ObjectExists(const CString& name) override { return GetObjectKey(name) != -1; }
    int GetObjectKey(const CString& name) override
    {
        ++asked;
        for (const NamedObject& row : rows)
            if (row.Name == name)
                return row.Key;
        return -1;
    }
    int GetObjectTypeKey(int key) override
    {
        ++asked;
        for (const NamedObject& row : rows)
            if (row.Key == key)
                return row.TypeKey;
        return -1;
    }
};

TEST(ObjectNames, TheSnapshotAnswersWhatItKnowsAndTheAccessTheRest)
{
    NameAccess access;
    access.rows = {{L"fact_a", 7, 5}, {L"f\u00e4ct", 8, 1}};
    {
        ObjectNames names(access, {L"fact_a", L"fact_b"});
        EXPECT_TRUE(names.Exists(L"fact_a"));
        EXPECT_EQ(names.Key(L"fact_a"), 7);
        EXPECT_EQ(names.TypeKey(7), 5);
        EXPECT_FALSE(names.Exists(L"fact_b"));
        EXPECT_EQ(names.Key(L"fact_b"), -1);
        EXPECT_EQ(access.asked, 0);
        EXPECT_EQ(access.setReads, 1);
        // Outside the snapshot: asked for.
        EXPECT_EQ(names.Key(L"f\u00e4ct"), 8);
        EXPECT_EQ(names.TypeKey(8), 1);
        EXPECT_EQ(access.asked, 2);
    }
    access.readsSets = false;
    access.asked = 0;
    ObjectNames names(access, {L"fact_a"});
    EXPECT_TRUE(names.Exists(L"fact_a"));
    EXPECT_EQ(names.Key(L"fact_a"), 7);
    EXPECT_EQ(names.TypeKey(7), 5);
    EXPECT_EQ(access.asked, 3);
}

}  // namespace
}  // namespace Orvalin::Deployment

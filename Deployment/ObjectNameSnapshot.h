#pragma once
// What one read of many names tells of each of them: the first repository
// object of the name, or that none has it. The repository compares names in
// its own upper case, which this side cannot know for every character: the
// snapshot answers only where its answer is the repository's own, and leaves
// the other names to be asked for one by one.
//
// It answers for plain names: printable ASCII without a backslash, neither
// empty nor ending in a blank (a database that pads its comparisons would
// find more). A plain name meets exactly the plain names that differ from it
// in the case of letters alone, unless the repository's upper case tells some
// of these apart (as a Turkish 'i' is): the snapshot leaves to the repository
// a spelling it was not given, and a name of which it was given several
// spellings and found an object. When the read
// returned a row that none of the plain names meets, the repository compares
// in a way of its own and the snapshot answers for no name.
#include <optional>
#include <unordered_map>
#include <vector>

#include "CommonLib/CString.h"
#include "Deployment/DeployerRecords.h"
#include "Deployment/IDeployerDataAccess.h"

namespace Orvalin::Deployment {

class ObjectNameSnapshot {
public:
    enum class Answer {
        Unknown,  // to be asked for on its own
        Absent,
        Present,
    };

    // Knows no name.
    ObjectNameSnapshot() = default;
    // `rows`: every repository object that the names meet, in the order the
    // repository gives them.
    ObjectNameSnapshot(const std::vector<CString>& names, const std::vector<NamedObject>& rows);

    // The first object of the name when Present.
    Answer Find(const CString& name, NamedObject* object = nullptr) const;
    // The type key of an object the snapshot found by its name.
    std::optional<int> TypeKeyOf(int key) const;
    // Leaves the name, in every spelling, to the repository from now on: the
    // objects it meets are about to change.
    void Forget(const CString& name);

    // Whether the name is one the snapshot can answer for.
    static bool IsPlainName(const CString& name);

private:
    struct Entry {
        std::vector<CString> Spellings;  // as read
        std::optional<NamedObject> First;
    };
    bool m_answers = false;
    std::unordered_map<CString, Entry> m_byName;
    std::unordered_map<int, int> m_typeByKey;
};

// A snapshot of the names taken through a data access, with the per-name
// questions of that access for what the snapshot does not answer: the answers
// are those of ObjectExists, GetObjectKey and GetObjectTypeKey. Valid while
// the repository's objects stay as they were when it was taken.
class ObjectNames {
public:
    ObjectNames(IDeployerDataAccess& access, const std::vector<CString>& names);

    bool Exists(const CString& name);
    int Key(const CString& name);
    // Whether the snapshot answers for the name, without the repository.
    bool Answers(const CString& name) const { return m_snapshot.Find(name) != ObjectNameSnapshot::Answer::Unknown; }
    int TypeKey(int key);
    // See ObjectNameSnapshot::Forget.
    void Forget(const CString& name) { m_snapshot.Forget(name); }

private:
    IDeployerDataAccess& m_access;
    ObjectNameSnapshot m_snapshot;
};

std::vector<CString> NamesOf(const std::vector<ApplicationObject>& objects);

}  // namespace Orvalin::Deployment

/*
 * Settles questions about many object names from one read, and sends to the repository what that
 * read cannot settle. The snapshot files each plain name under its ASCII upper case, with the
 * spellings asked for and the first row met; ObjectNames looks there first and calls the data
 * access on Unknown. Forget has to be called for a name whose objects change, or the old answer
 * stays.
 */
#include "Deployment/ObjectNameSnapshot.h"

#include <algorithm>

namespace Orvalin::Deployment {
namespace {

// Only a to z change, whatever the locale: "Ab_1" gives "AB_1".
CString AsciiUpper(const CString& name)
{
    CString upper = name;
    for (wchar_t& c : upper)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return upper;
}

}  // namespace

bool ObjectNameSnapshot::IsPlainName(const CString& name)
{
    if (name.empty() || name.back() == L' ')
        return false;
    for (const wchar_t c : name)
        if (c < 0x20 || c > 0x7E || c == L'\\')
            return false;
    return true;
}

ObjectNameSnapshot::ObjectNameSnapshot(const std::vector<CString>& names, const std::vector<NamedObject>& rows)
{
    for (const CString& name : names) {
        // A skipped name stays Unknown. If the read found an object for it, that row meets no
        // entry below and empties the whole snapshot.
        if (!IsPlainName(name))
            continue;
        std::vector<CString>& spellings = m_byName[AsciiUpper(name)].Spellings;
        if (std::find(spellings.begin(), spellings.end(), name) == spellings.end())
            spellings.push_back(name);
    }
    for (const NamedObject& row : rows) {
        const auto entry = IsPlainName(row.Name) ? m_byName.find(AsciiUpper(row.Name)) : m_byName.end();
        if (entry == m_byName.end()) {
            // The repository met a name in a way this side does not.
            m_byName.clear();
            // TypeKeyOf does not look at m_answers, so the keys gathered so far have to go too.
            m_typeByKey.clear();
            return;
        }
        // Rows come in the repository's order, so the first one wins; later rows of the name leave
        // no type key behind.
        if (!entry->second.First) {
            entry->second.First = row;
            m_typeByKey.emplace(row.Key, row.TypeKey);
        }
    }
    // Set only after every row has met a name. With no rows at all, the names read are Absent.
    m_answers = true;
}

ObjectNameSnapshot::Answer ObjectNameSnapshot::Find(const CString& name, NamedObject* object) const
{
    if (!m_answers || !IsPlainName(name))
        return Answer::Unknown;
    const auto entry = m_byName.find(AsciiUpper(name));
    // A spelling that was not read may compare otherwise.
    if (entry == m_byName.end())
        return Answer::Unknown;
    const std::vector<CString>& spellings = entry->second.Spellings;
    if (std::find(spellings.begin(), spellings.end(), name) == spellings.end())
        return Answer::Unknown;
    // Absent holds for several spellings too, since no row met any of them. Given "Load" and
    // "LOAD" and one row, both are Unknown, because the row may belong to just one.
    if (!entry->second.First)
        return Answer::Absent;
    if (spellings.size() > 1)
        return Answer::Unknown;
    if (object != nullptr)
        *object = *entry->second.First;
    return Answer::Present;
}

void ObjectNameSnapshot::Forget(const CString& name)
{
    // A name that is not plain may meet the same objects: nothing is known
    // of them after.
    if (!IsPlainName(name)) {
        *this = ObjectNameSnapshot();
        return;
    }
    const auto entry = m_byName.find(AsciiUpper(name));
    if (entry == m_byName.end())
        return;
    // The type key goes first, as the entry that holds the object's key is gone after the erase.
    if (entry->second.First)
        m_typeByKey.erase(entry->second.First->Key);
    m_byName.erase(entry);
}

std::optional<int> ObjectNameSnapshot::TypeKeyOf(int key) const
{
    const auto found = m_typeByKey.find(key);
    if (found == m_typeByKey.end())
        return std::nullopt;
    return found->second;
}

ObjectNames::ObjectNames(IDeployerDataAccess& access, const std::vector<CString>& names) : m_access(access)
{
    // Without a result from the read the snapshot stays empty, and each question goes to the data
    // access.
    if (const std::optional<std::vector<NamedObject>> rows = m_access.FindObjectsNamed(names))
        m_snapshot = ObjectNameSnapshot(names, *rows);
}

bool ObjectNames::Exists(const CString& name)
{
    switch (m_snapshot.Find(name)) {
        case ObjectNameSnapshot::Answer::Present:
            return true;
        case ObjectNameSnapshot::Answer::Absent:
            return false;
        case ObjectNameSnapshot::Answer::Unknown:
            break;
    }
    return m_access.ObjectExists(name);
}

int ObjectNames::Key(const CString& name)
{
    NamedObject object;
    switch (m_snapshot.Find(name, &object)) {
        case ObjectNameSnapshot::Answer::Present:
            return object.Key;
        case ObjectNameSnapshot::Answer::Absent:
            return -1;
        case ObjectNameSnapshot::Answer::Unknown:
            break;
    }
    return m_access.GetObjectKey(name);
}

int ObjectNames::TypeKey(int key)
{
    if (const std::optional<int> type = m_snapshot.TypeKeyOf(key))
        return *type;
    return m_access.GetObjectTypeKey(key);
}

std::vector<CString> NamesOf(const std::vector<ApplicationObject>& objects)
{
    std::vector<CString> names;
    names.reserve(objects.size());
    // Order and duplicates are kept; the snapshot stores a repeated spelling once.
    for (const ApplicationObject& object : objects)
        names.push_back(object.Name);
    return names;
}

}  // namespace Orvalin::Deployment

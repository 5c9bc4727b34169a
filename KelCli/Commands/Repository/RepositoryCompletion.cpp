// Whether a repository is whole: the mark of a creation that has not
// finished, the checks that a repository holds its version and default rows,
// and the removal of what a creation made, which takes back a failed creation
// and clears an unfinished one before it is made again.
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Repository/CreationMarker.h"
#include "DaoLib/Repository/CreationTurn.h"
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "KelCli/Log/Logging.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IStatement.h"

namespace Orvalin::KelCli {
namespace {

// At most this many names are given where a message lists what is left.
constexpr std::size_t CompletionListedNames = 10;

// The access view of a Teradata work table: its name without the "zt_".
std::wstring CompletionAccessView(const std::wstring& table)
{
    // The match ignores case and only its first occurrence is replaced: "vq_zt_load" gives
    // "vq_load". A name with neither prefix comes back unchanged, which ListCreatedObjects reads
    // as a table without an access view.
    std::wstring view = table;
    boost::algorithm::ireplace_first(view, L"vq_zt_", L"vq_");
    boost::algorithm::ireplace_first(view, L"vx_zt_", L"vx_");
    return view;
}

// Recognizes a view that the tables file holds as a plain Sql item. Leading white space and case
// do not matter, but the text must then start with exactly these two words, one space apart.
bool IsCreateViewText(const std::string& text)
{
    return boost::algorithm::istarts_with(boost::algorithm::trim_left_copy(text), "CREATE VIEW");
}

}  // namespace

// Asks the database anew at each call, on a new statement. TakeCreationTurn depends on that: it
// looks again after a failed step to learn whether another creation has come or gone meanwhile.
bool MetadataRepositoryOperations::CreationUnfinished()
{
    return IsCreationUnfinished(Factory(), m_connection.Connection()->CreateStatement(), m_connection.Prefix());
}

void MetadataRepositoryOperations::RequireFinishedCreation()
{
    if (CreationUnfinished())
        throw std::runtime_error(UnfinishedRepositoryMessage(m_connection.Login().Describe()));
}

// Looks for one fault after the other and names the first found. The version is the member that
// ReadRepositoryVersion fills; it starts at 0, so a call before that would refuse a whole
// repository too.
void MetadataRepositoryOperations::RequireAcceptableRepository()
{
    std::string fault;
    if (m_repositoryMetaVersion <= 0) {
        fault = "its metadata version is " + std::to_string(m_repositoryMetaVersion);
    } else {
        const std::wstring& prefix = m_connection.Prefix();
        const std::wstring& terminator = m_connection.Terminator();
        auto statement = m_connection.Connection()->CreateStatement();
        // A count that gives no row at all is no finding.
        const std::int32_t settings =
            Dao::QueryIntegerValue(*statement, L"SELECT COUNT(1)\nFROM " + prefix + L"vq_meta" + terminator, -1);
        // Stays -1 when the settings row is missing or the count gives no row, and the test below
        // takes -1 for no finding. With 60 default types, a count of 57 is a fault, while 60 or
        // more passes, since a repository may hold types beyond the default ones.
        std::int32_t types = -1;
        if (settings != 0)
            types = Dao::QueryIntegerValue(*statement, L"SELECT COUNT(1)\nFROM " + prefix + L"vq_obj_type" + terminator,
                                           -1);
        // Read from the definition file, so the expected number follows the supplied vql_meta. The
        // check therefore needs that file even for a whole repository and fails with the file's
        // own error when it cannot be opened.
        const std::int32_t defaultTypes = CountDefaultRows(L"vq_obj_type");
        if (settings == 0)
            fault = "its settings row in vq_meta is missing";
        else if (types >= 0 && types < defaultTypes)
            fault = "vq_obj_type holds " + std::to_string(types) + " of its " + std::to_string(defaultTypes) +
                    " default object types";
    }
    if (fault.empty())
        return;
    throw std::runtime_error("The metadata repository at the DSN " + Utf16ToUtf8(m_connection.Login().Describe()) +
                             " is not in an acceptable state: " + fault +
                             ". Its creation did not complete; create it again with \"repository create\" where "
                             "no repository is.");
}

// Counts the Sql items that carry the table's name, without running or parsing them. The result
// equals the number of rows only as long as each such item of vql_meta inserts a single row.
std::int32_t MetadataRepositoryOperations::CountDefaultRows(const std::wstring& table)
{
    std::ifstream file = OpenVqtFile(L"vql_meta");
    std::int32_t rows = 0;
    for (VqtFile::Iterator item(&file); item != VqtFile::Iterator(); ++item) {
        if (item->kind == VqtFile::Sql && EqualsIgnoreUpperCase(Utf8ToUtf16(item->name), table))
            ++rows;
    }
    return rows;
}

// Stops at the first file that is missing or not a regular file. The contents are not read, so a
// malformed file still shows only when its step runs. A definition file that a creation newly
// depends on belongs in this list, or its absence is noticed only after objects have been made.
void MetadataRepositoryOperations::RequireDefinitionFiles()
{
    std::vector<const wchar_t*> files{L"vql_tables", L"vql_meta", L"vql_procedures"};
    if (m_connection.IsOracle())
        files.push_back(L"vql_sequences");
    if (!m_connection.IsTeradata())
        files.push_back(L"vql_indexes");
    for (const wchar_t* file : files)
        RequireRegularFile(GetVqtFilePath(file));
}

void MetadataRepositoryOperations::MarkCreationUnfinished()
{
    // The table alone is the mark, made in one statement. A row written
    // after it would leave a moment in which another creation, finding the
    // mark, takes its lock first: the row's insert would then wait on that
    // creation to its end and fail there, the mark gone.
    auto statement = m_connection.Connection()->CreateStatement();
    KEL_LOG(info) << "Marking the metadata repository as unfinished until its creation completes";
    // The statement fails when the table is already there. TakeCreationTurn uses this to settle a
    // race: of two creations that both saw no mark, only one can make it.
    statement->ExecDirect(L"CREATE TABLE " + m_connection.Prefix() + CreationMarkerTable + L" (mu_version INTEGER)" +
                          m_connection.Terminator());
}

std::string MetadataRepositoryOperations::AnotherCreationMessage()
{
    return "A metadata repository is being created at the DSN " + Utf16ToUtf8(m_connection.Login().Describe()) +
           " by another \"repository create\": this one stops and leaves that creation's work alone. Run it again "
           "once the other has ended.";
}

// Works in one of two orders. Where the turn does not lock the mark itself, the turn is taken
// first and everything is looked at under it. Where the mark table is what gets locked, the table
// must exist before the lock can be asked for, so another creation can step in between the steps;
// each failure is then followed by a new look at the mark to find out what happened.
bool MetadataRepositoryOperations::TakeCreationTurn()
{
    const auto alreadyThere = [this] {
        return std::runtime_error("A metadata repository already exists at the DSN " +
                                  Utf16ToUtf8(m_connection.Login().Describe()));
    };
    // On SQL Server the turn works on the connection that also runs the creation's statements;
    // elsewhere it gets a second one from Connect(), apart from the session that does the work.
    const bool sessionOwn = m_connection.IsSqlServer();
    m_creationTurn =
        std::make_unique<CreationTurn>(sessionOwn ? m_connection.Connection() : m_connection.Connect(),
                                       m_connection.GetRdbmsType(), m_connection.Prefix(), m_connection.Terminator());
    if (!m_creationTurn->LocksTheMark()) {
        // Asked for before anything is looked at; what was seen before it
        // is looked at again.
        if (!m_creationTurn->TryTake())
            throw std::runtime_error(AnotherCreationMessage());
        // With the turn held, a mark found here was left by a creation that is no longer running.
        // The repository is then unfinished rather than finished, so the refusal is skipped and
        // the existing mark is kept instead of being made a second time.
        const bool unfinished = CreationUnfinished();
        if (!unfinished && MetadataRepositoryExists())
            throw alreadyThere();
        if (!unfinished)
            MarkCreationUnfinished();
        m_creationTurn->NoteOn(m_connection.Connection());
        return unfinished;
    }
    const bool unfinished = CreationUnfinished();
    if (!unfinished) {
        if (MetadataRepositoryExists())
            throw alreadyThere();
        // A failed CREATE TABLE has two possible causes, told apart by looking again. When the
        // mark is there now, another creation made it first and this one is refused; when it is
        // not, the database refused the statement for a reason of its own, and that error is
        // passed on unchanged.
        try {
            MarkCreationUnfinished();
        } catch (const std::exception&) {
            // Made by another creation a moment before.
            if (CreationUnfinished())
                throw std::runtime_error(AnotherCreationMessage());
            throw;
        }
    }
    bool taken = false;
    try {
        // A false result means that another creation holds the lock; an exception means that the
        // lock could not be asked for, for instance because the table is gone. Only when the mark
        // is gone and a repository stands there is the exception replaced by the clearer message.
        taken = m_creationTurn->TryTake();
    } catch (const std::exception&) {
        // The mark went with another creation that has just finished.
        if (!CreationUnfinished() && MetadataRepositoryExists())
            throw alreadyThere();
        throw;
    }
    // Whoever holds the lock owns the mark, which stays as it is.
    if (!taken)
        throw std::runtime_error(AnotherCreationMessage());
    m_creationTurn->NoteOn(m_connection.Connection());
    // Tells what the first look found, not how things stand now: the mark is there in both cases.
    // True tells the caller that remains of an earlier creation may have to be removed first.
    return unfinished;
}

void MetadataRepositoryOperations::MarkCreationFinished()
{
    auto statement = m_connection.Connection()->CreateStatement();
    try {
        // Where the turn locks the mark from a connection of its own, a DROP TABLE sent on this
        // connection would run into that lock, so a held turn has to drop the table itself.
        if (m_creationTurn && m_creationTurn->Held())
            m_creationTurn->DropMark();
        else
            statement->ExecDirect(L"DROP TABLE " + m_connection.Prefix() + CreationMarkerTable +
                                  m_connection.Terminator());
    } catch (const std::exception& e) {
        // The objects and rows are complete at this point, yet while the table stays,
        // RequireFinishedCreation goes on refusing the repository. The message therefore names the
        // table and carries the database's reason.
        throw std::runtime_error("The metadata repository was created, but the table " +
                                 Utf16ToUtf8(std::wstring(CreationMarkerTable)) +
                                 " that marks it unfinished could not be dropped: " + e.what());
    }
    KEL_LOG(info) << "The metadata repository is no longer marked as unfinished";
}

// Reads the names from the definition files, not from the catalogue, so the lists hold what a
// creation may make, whether or not it is there. An object that no definition file names is not
// listed, and a removal leaves it alone.
MetadataRepositoryOperations::CreatedObjects MetadataRepositoryOperations::ListCreatedObjects()
{
    CreatedObjects objects;
    {
        std::ifstream file = OpenVqtFile(L"vql_tables");
        for (VqtFile::Iterator item(&file); item != VqtFile::Iterator(); ++item) {
            const std::wstring name = Utf8ToUtf16(item->name);
            if (item->kind == VqtFile::Table) {
                objects.tables.push_back(name);
                // A work table "vq_zt_load" is listed as a table and its view "vq_load" as a view.
                // Without the comparison, a table that has no such prefix would be listed under
                // its own name as a view as well.
                if (m_connection.IsTeradata() && !EqualsIgnoreUpperCase(CompletionAccessView(name), name))
                    objects.views.push_back(CompletionAccessView(name));
            } else if (item->kind == VqtFile::View || (item->kind == VqtFile::Sql && IsCreateViewText(item->text))) {
                objects.views.push_back(name);
            }
        }
    }
    if (m_connection.IsOracle()) {
        std::ifstream file = OpenVqtFile(L"vql_sequences");
        for (VqtFile::Iterator item(&file); item != VqtFile::Iterator(); ++item) {
            if (item->kind == VqtFile::Sql)
                objects.sequences.push_back(Utf8ToUtf16(item->name));
        }
    }
    std::ifstream file = OpenVqtFile(L"vql_procedures");
    // The kind of an item is not looked at: procedures and functions go into one list, and
    // ProcedureExists looks for both.
    for (VqtFile::Iterator item(&file); item != VqtFile::Iterator(); ++item)
        objects.procedures.push_back(Utf8ToUtf16(item->name));
    return objects;
}

bool MetadataRepositoryOperations::TableOrViewExists(const std::wstring& name)
{
    // A relation counts as there when the dictionary lists at least one column for it, which
    // covers tables and views alike. Oracle keeps unquoted names in upper case, so a lower-case
    // name from the definition files would find nothing there.
    return !SelectTableColumnsFromDataDictionary(m_connection.IsOracle() ? ToAsciiUpper(name) : name).empty();
}

bool MetadataRepositoryOperations::ProcedureExists(const std::wstring& name)
{
    // Quotes are doubled because the name is placed inside a quoted SQL literal in each of the
    // queries.
    const std::wstring literal = EscapeSqlQuotes(name);
    std::wstring query;
    if (m_connection.IsSqlServer()) {
        // OBJECT_ID gives NULL for an unknown name; no row matches then and the count is 0. The
        // types are procedures (P) and scalar, table-valued and inline functions (FN, TF, IF).
        query = L"SELECT COUNT(1)\nFROM sysobjects\nWHERE id = OBJECT_ID(N'dbo." + literal +
                L"')\nAND type IN ('P', 'FN', 'TF', 'IF');";
    } else if (m_connection.IsOracle()) {
        query = L"SELECT COUNT(1)\nFROM all_objects\nWHERE object_name = UPPER('" + literal +
                L"')\nAND owner = UPPER('" + EscapeSqlQuotes(m_connection.Login().UserName) +
                L"')\nAND object_type IN ('PROCEDURE', 'FUNCTION')";
    } else {
        query = L"SELECT COUNT(1)\nFROM DBC.TablesV\nWHERE UPPER(TableName) = UPPER('" + literal +
                L"')\nAND UPPER(DatabaseName) = UPPER('" + EscapeSqlQuotes(GetMetaSpace()) +
                L"')\nAND TableKind IN ('P', 'F');";
    }
    auto statement = m_connection.Connection()->CreateStatement();
    return Dao::QueryIntegerValue(*statement, query, 0) > 0;
}

// Removes views before the tables they read and the mark last of all. The mark goes only when
// nothing else is left, so a partial removal stays recognizable as an unfinished repository and
// can be run again.
std::vector<std::wstring> MetadataRepositoryOperations::RemoveCreatedObjects(bool withMarker)
{
    const CreatedObjects objects = ListCreatedObjects();
    const std::wstring& prefix = m_connection.Prefix();
    auto statement = m_connection.Connection()->CreateStatement();
    std::vector<std::wstring> left;
    std::size_t removed = 0;
    // Each object the catalogue lists is dropped and looked for again; a
    // catalogue that cannot be read (the connection lost) ends the removal.
    const auto remove = [&](const std::wstring& name, const auto& exists, const auto& drop) {
        // An absent object counts neither as removed nor as left, so a creation that stopped
        // halfway, or a second removal, passes over it quietly.
        if (!exists(name))
            return;
        ReportProgress(L"Removing " + name);
        drop(name);
        // The catalogue decides, not the drop: ExecuteSql logs a refused statement and returns
        // false, and that result is not used here.
        if (exists(name))
            left.push_back(name);
        else
            ++removed;
    };
    const auto dropping = [&](const wchar_t* what) {
        // The text pointer is captured by value because the returned lambda outlives this call and
        // its parameter; the statement and the prefix belong to the enclosing method and can be
        // taken by reference.
        return [&, what](const std::wstring& name) { ExecuteSql(statement, what + prefix + name); };
    };
    const auto relation = [this](const std::wstring& name) { return TableOrViewExists(name); };
    for (const std::wstring& view : objects.views)
        remove(view, relation, dropping(L"DROP VIEW "));
    for (const std::wstring& table : objects.tables)
        remove(table, relation, dropping(L"DROP TABLE "));
    // Empty except on Oracle, where alone ListCreatedObjects reads the sequences file.
    for (const std::wstring& sequence : objects.sequences)
        remove(
            sequence, [this](const std::wstring& name) { return OracleSequenceExists(RepositorySequence{name}); },
            dropping(L"DROP SEQUENCE "));
    const auto dropProcedure = [&](const std::wstring& name) {
        // SQL Server's drop takes a function of the name as well.
        if (m_connection.IsSqlServer())
            DropSqlServerProcedure(name);
        else
            ExecuteSql(statement, L"DROP PROCEDURE " + prefix + name);
    };
    for (const std::wstring& procedure : objects.procedures)
        remove(
            procedure, [this](const std::wstring& name) { return ProcedureExists(name); }, dropProcedure);
    // The mark passes through the same helper as the other objects. It counts as removed when it
    // is gone, and its name is returned in the list when it is still there after the drop.
    if (withMarker && left.empty())
        remove(CreationMarkerTable, relation, [&](const std::wstring& name) {
            // The creation's turn drops the mark it holds.
            if (!m_creationTurn || !m_creationTurn->Held()) {
                ExecuteSql(statement, L"DROP TABLE " + prefix + name);
                return;
            }
            // Logging is enough here, since the look at the catalogue that follows puts a mark
            // that is still there on the list of what is left.
            try {
                m_creationTurn->DropMark();
            } catch (const std::exception& e) {
                KEL_LOG(warning) << "The mark of the unfinished creation could not be dropped: " << e.what();
            }
        });
    KEL_LOG(info) << "Removed " << removed << " objects of the metadata repository; " << left.size()
                  << " could not be removed";
    return left;
}

std::string MetadataRepositoryOperations::DescribeLeftObjects(const std::vector<std::wstring>& left)
{
    std::string names;
    // Twelve names give "12 objects are left (" with the first ten, then " and 2 more)".
    // TakeBackCreation asks for the text only when the list is not empty.
    for (std::size_t i = 0; i < left.size() && i < CompletionListedNames; ++i)
        names += (names.empty() ? "" : ", ") + Utf16ToUtf8(left[i]);
    if (left.size() > CompletionListedNames)
        names += " and " + std::to_string(left.size() - CompletionListedNames) + " more";
    return std::to_string(left.size()) + (left.size() == 1 ? " object is" : " objects are") + " left (" + names + ")";
}

// Turns its own failure into text instead of throwing, so that the error which ended the creation
// stays the one reported. Each result starts with a space because it is appended to that error's
// message.
std::string MetadataRepositoryOperations::TakeBackCreation()
{
    KEL_LOG(warning) << "Taking back the failed creation of the metadata repository";
    const std::string again = " It stays marked as unfinished: run \"repository create\" again to finish it.";
    try {
        const std::vector<std::wstring> left = RemoveCreatedObjects(true);
        if (left.empty())
            return " Everything the creation had made was removed.";
        return " The creation was taken back as far as it could be: " + DescribeLeftObjects(left) + "." + again;
    } catch (const std::exception& e) {
        KEL_LOG(error) << "Taking back the failed creation failed: " << e.what();
        return std::string(" Nothing the creation had made could be removed (") + e.what() + ")." + again;
    }
}

}  // namespace Orvalin::KelCli

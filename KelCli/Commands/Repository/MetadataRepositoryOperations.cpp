/*
 * Gives the repository commands their common ground: a connection of their own, the spaces that
 * tables and indexes go to, data-access objects, and the definition and version files of the
 * installation. The constructor connects, settles the spaces and builds the token replacer from
 * them, so bad space options fail before a command does any work. Spaces derived from the database
 * are written back into the connection's login arguments, which later calls read. The file loaders
 * share one path: open the file, read it line by line, cut each line into fields and hand them to
 * a record reader, with progress and cancellation handled in the loop.
 */
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"

#include <boost/filesystem.hpp>

#include <chrono>
#include <stdexcept>
#include <utility>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/NumberText.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "DaoLib/Admin/MetaTablesTable.h"
#include "DaoLib/Admin/UserAdmTable.h"
#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Catalog/SysColumnsTable.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Factory/KelCliDaoFactory.h"
#include "DaoLib/FunctionSets/MetaDbFunctionsTable.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Procedures/ProHeaderTable.h"
#include "DaoLib/Repository/CreationTurn.h"
#include "DataTypeMappingLib/StandardDtmSets.h"
#include "KelCli/Install/InstallPaths.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Progress/ProgressSequence.h"

namespace Orvalin::KelCli {
namespace {

constexpr std::uint64_t OperationsPoolCapacity = 10;

// Built on the heap: the rules point at the replacer's own values.
std::unique_ptr<SqlTokenReplacer> MakeTokenReplacer(MetadataRepositoryOperations& operations)
{
    // The two getters below may query the database and store what they find in the login
    // arguments, so this needs a working connection.
    ArbitraryOdbcConnection& connection = operations.Connection();
    const std::wstring metaSpace = operations.GetMetaSpace();
    const std::wstring indexSpace = operations.GetIndexSpace();
    // A copy, unlike the references the getters use: the fallback to the meta space reaches the
    // replacer but is not written back to the login arguments.
    std::wstring dimensionSpace = connection.Login().DimensionSpace;
    // On Teradata an empty dimension space stays empty.
    if (dimensionSpace.empty() && (connection.IsSqlServer() || connection.IsOracle()))
        dimensionSpace = metaSpace;
    return std::make_unique<SqlTokenReplacer>(connection.GetRdbmsType(), metaSpace, indexSpace, dimensionSpace,
                                              operations.GetMetaSpace());
}

}  // namespace

// Throws unless the path leads to a regular file. Links are followed, so a link to a regular file
// passes, while a directory is refused.
void RequireRegularFile(const std::wstring& path)
{
    namespace bfs = boost::filesystem;
    const std::string narrow = Utf16ToUtf8(path);
    boost::system::error_code error;
    const bfs::file_status status = bfs::status(bfs::path(narrow), error);
    // Tested before the error code, because Boost can set that code for a missing file too; in the
    // other order the plain message would give way to a filesystem_error.
    if (status.type() == bfs::file_not_found)
        throw std::runtime_error("The file " + narrow + " does not exist");
    if (error)
        throw bfs::filesystem_error("status", bfs::path(narrow), error);
    if (status.type() != bfs::regular_file)
        throw std::runtime_error("The file system item " + narrow + " is not a file");
}

// The progress pointer may be null, which turns reporting off. The replacer is built in the body
// because its making calls back into this object and needs m_connection ready.
MetadataRepositoryOperations::MetadataRepositoryOperations(const LoginArguments& login,
                                                           const std::atomic<bool>& cancelFlag,
                                                           ProgressSequence* progress)
    : m_connection(login), m_cancelFlag(cancelFlag), m_progress(progress), m_cancellation(cancelFlag)
{
    m_tokenReplacer = MakeTokenReplacer(*this);
    // Set last: if a step above throws, the destructor does not run, and nothing would reset the
    // name.
    SetMetaRepoName(m_connection.Login().Describe());
}

MetadataRepositoryOperations::~MetadataRepositoryOperations()
{
    ResetMetaRepoName();
    m_tokenReplacer.reset();
}

// Gives the space from the options or derives it on first need. The variable is a reference into
// the login arguments, so assigning to it also keeps the result for the next call. On SQL Server
// nothing is derived, and an empty option comes back empty.
std::wstring MetadataRepositoryOperations::GetMetaSpace()
{
    std::wstring& space = m_connection.Login().MetaSpace;
    if (!space.empty()) {
        // The comparison ignores case, so Primary and PRIMARY are both refused. As the constructor
        // gets here through the token replacer, such an option already fails there.
        if (m_connection.IsSqlServer() && EqualsIgnoreAsciiCase(space, L"primary"))
            throw std::runtime_error("The file group PRIMARY must not be used");
        return space;
    }
    if (m_connection.IsTeradata()) {
        space = m_connection.Login().Database;
    } else if (m_connection.IsOracle()) {
        // Oracle is asked for the default tablespace; once a name is stored, the early return
        // above spares the query.
        Dao::SysColumnsTableOracle table(m_connection.PrefixAndTerminator(),
                                         m_connection.Connection()->CreateStatement());
        space = table.GetDefaultTablespace();
    }
    return space;
}

// Works like GetMetaSpace, with the result kept in the login arguments. Oracle falls back to the
// meta space, so with neither option given both end up in the default tablespace; SQL Server and
// Teradata leave an empty option empty.
std::wstring MetadataRepositoryOperations::GetIndexSpace()
{
    std::wstring& space = m_connection.Login().IndexSpace;
    if (!space.empty())
        return space;
    if (m_connection.IsDb2()) {
        if (m_connection.Login().Database.empty())
            throw std::runtime_error("A value for --index-space must be supplied");
        space = m_connection.Login().Database;
    } else if (m_connection.IsOracle()) {
        // Read before it is stored: a failed derivation leaves the option empty.
        const std::wstring metaSpace = GetMetaSpace();
        space = metaSpace;
    }
    return space;
}

// The repository counts as present when the catalog lists at least one column of vq_meta under the
// current prefix; no other table is looked at.
bool MetadataRepositoryOperations::MetadataRepositoryExists()
{
    std::shared_ptr<Dao::ISysColumnsTable> table;
    const auto prefixAndTerminator = m_connection.PrefixAndTerminator();
    switch (m_connection.GetRdbmsType()) {
        case Rdbms::RdbmsTypeSqlServer:
            table = std::make_shared<Dao::SysColumnsTableSqlServer>(prefixAndTerminator,
                                                                    m_connection.Connection()->CreateStatement());
            break;
        case Rdbms::RdbmsTypeDb2:
            table = std::make_shared<Dao::SysColumnsTableDb2>(prefixAndTerminator,
                                                              m_connection.Connection()->CreateStatement());
            break;
        case Rdbms::RdbmsTypeTeradata:
            table = std::make_shared<Dao::SysColumnsTableTeradata>(prefixAndTerminator,
                                                                   m_connection.Connection()->CreateStatement());
            break;
        case Rdbms::RdbmsTypeOracle:
            table = std::make_shared<Dao::SysColumnsTableOracle>(prefixAndTerminator,
                                                                 m_connection.Connection()->CreateStatement());
            break;
        default:
            return false;
    }
    // The prefix always ends in its dot.
    std::wstring database = m_connection.Prefix();
    // The catalog wants the bare name, so "dbo." becomes "dbo". The test is needed because
    // pop_back on an empty string is undefined.
    if (!database.empty())
        database.pop_back();
    return !table->GetByTableNameAndDatabaseName(L"vq_meta", database).empty();
}

void MetadataRepositoryOperations::RequireKnownRdbmsType() const
{
    switch (m_connection.GetRdbmsType()) {
        case Rdbms::RdbmsTypeSqlServer:
        case Rdbms::RdbmsTypeDb2:
        case Rdbms::RdbmsTypeTeradata:
        case Rdbms::RdbmsTypeOracle:
            return;
        default:
            throw std::runtime_error("Unexpected RDBMS type");
    }
}

// The factory is built on first use and then kept, so its settings are taken from the login once.
// It works on the connection that is already open.
KelCliDaoFactory& MetadataRepositoryOperations::Factory()
{
    if (!m_daoFactory) {
        const LoginArguments& login = m_connection.Login();
        const Rdbms::RepositorySettings settings(m_connection.GetRdbmsType(), login.Dsn, login.UserName, login.Password,
                                                 m_connection.Prefix(), m_connection.Prefix(),
                                                 m_connection.Terminator(), login.Architecture, OperationsPoolCapacity);
        m_daoFactory = std::make_unique<KelCliDaoFactory>(settings, m_connection.Connection());
    }
    return *m_daoFactory;
}

// Each call puts a new statement on the shared connection, so tables made here do not share a
// statement. The type check comes first, before a factory is built or a statement created.
std::shared_ptr<Dao::IObjObjectTable> MetadataRepositoryOperations::MakeObjObjectTable()
{
    RequireKnownRdbmsType();
    return Factory().CreateObjObjectTable(m_connection.Connection()->CreateStatement());
}

std::shared_ptr<Dao::IProHeaderTable> MetadataRepositoryOperations::MakeProHeaderTable()
{
    RequireKnownRdbmsType();
    return Factory().CreateProHeaderTable(m_connection.Connection()->CreateStatement());
}

std::shared_ptr<Dao::ITableAttributesTable> MetadataRepositoryOperations::MakeTableAttributesTable()
{
    return Factory().CreateTableAttributesTable(m_connection.Connection()->CreateStatement());
}

std::shared_ptr<Dao::IMetaDbFunctionsTable> MetadataRepositoryOperations::MakeMetaDbFunctionsTable()
{
    RequireKnownRdbmsType();
    return Factory().CreateMetaDbFunctionsTable(m_connection.Connection()->CreateStatement());
}

std::shared_ptr<Dao::IUserAdmTable> MetadataRepositoryOperations::MakeUserAdmTable()
{
    RequireKnownRdbmsType();
    return Factory().CreateUserAdmTable(m_connection.Connection()->CreateStatement());
}

// The extension selects the variant for the RDBMS: vql_meta_tables becomes vql_meta_tables.vqs on
// SQL Server and vql_meta_tables.vtt on Teradata, while Oracle keeps .vqt.
std::wstring MetadataRepositoryOperations::GetVqtFilePath(const std::wstring& baseName) const
{
    const wchar_t* extension = L".vqt";
    if (m_connection.IsDb2())
        extension = L".vqd";
    else if (m_connection.IsSqlServer())
        extension = L".vqs";
    else if (m_connection.IsTeradata())
        extension = L".vtt";
    return JoinPath(GetInstallPaths().administratorFolder, baseName + extension);
}

std::ifstream MetadataRepositoryOperations::OpenVqtFile(const std::wstring& baseName) const
{
    const std::wstring path = GetVqtFilePath(baseName);
    const std::string narrow = Utf16ToUtf8(path);
    KEL_LOG(info) << "Attempting to open the file " << narrow << " for reading";
    // Checked before opening, since some platforms open a directory as a stream without an error
    // and fail only on reading.
    RequireRegularFile(path);
    // Binary mode can leave a carriage return at the end of a line; SplitRecordLine trims it off.
    std::ifstream file(narrow, std::ios::in | std::ios::binary);
    if (!file.is_open())
        throw std::runtime_error("Unable to open the file " + narrow);
    return file;
}

// Hands each line to the handler with its number, counted from 1. Blank lines are passed on too,
// as a single empty field, which the record readers refuse as corrupt. An exception from the
// handler ends the load at that line.
void MetadataRepositoryOperations::LoadVqtFileRecords(const std::string& loopName, std::istream& file,
                                                      const VqtRecordHandler& handler)
{
    const std::wstring wideLoopName = Utf8ToUtf16(loopName);
    ReportProgress(L"Loading and parsing " + wideLoopName);
    StartCancellationClock();
    KEL_LOG(info) << "Starting load loop for " << loopName;
    const auto started = std::chrono::steady_clock::now();
    std::int32_t number = 0;
    std::string line;
    while (std::getline(file, line)) {
        ++number;
        handler(number, SplitRecordLine(line));
        // Checked after every line, so a cancel request is noticed within the load and not only at
        // its end.
        CheckCancellation();
        ReportProgress(L"Loading and parsing " + wideLoopName + L", " + std::to_wstring(number) + L" lines read");
    }
    KEL_LOG(info) << "Ended load loop for " << loopName << ". " << ElapsedSince(started) << " " << number
                  << " total lines read.";
}

// Joins the steps for one definition file. The handler gets the path in place of the line number,
// because the readers name the file in their error texts.
void MetadataRepositoryOperations::LoadRecordFile(
    const std::wstring& baseName, const std::string& loopName,
    const std::function<void(const RecordFields&, const std::string& path)>& handler)
{
    const std::string path = Utf16ToUtf8(GetVqtFilePath(baseName));
    std::ifstream file = OpenVqtFile(baseName);
    LoadVqtFileRecords(loopName, file, [&](std::int32_t, const RecordFields& fields) { handler(fields, path); });
}

RepositoryTables MetadataRepositoryOperations::LoadVqtMetaTablesFile()
{
    RepositoryTables tables;
    // Oracle files lay out the last fields of a record differently, so the reader must be told
    // which form to expect.
    const bool oracle = m_connection.IsOracle();
    LoadRecordFile(L"vql_meta_tables", "metadata tables", [&](const RecordFields& fields, const std::string& path) {
        ReadTablesRecord(tables, fields, oracle, path);
    });
    return tables;
}

std::vector<RepositoryIndex> MetadataRepositoryOperations::LoadVqtMetaIndexesFile()
{
    // Filled by the handler across the whole file; if a record is refused, the exception discards
    // this local list and the caller gets no partial result.
    std::vector<RepositoryIndex> indexes;
    LoadRecordFile(L"vql_meta_indexes", "metadata indexes", [&](const RecordFields& fields, const std::string& path) {
        ReadIndexesRecord(indexes, fields, path);
    });
    return indexes;
}

std::vector<RepositorySequence> MetadataRepositoryOperations::LoadVqtMetaSequencesFile()
{
    std::vector<RepositorySequence> sequences;
    LoadRecordFile(
        L"vql_meta_sequences", "metadata sequences",
        [&](const RecordFields& fields, const std::string& path) { ReadSequencesRecord(sequences, fields, path); });
    return sequences;
}

std::vector<RepositoryProcedure> MetadataRepositoryOperations::LoadVqtMetaProceduresFile()
{
    // Code lines are appended in file order, so the order of the records decides the order of the
    // procedure text.
    std::vector<RepositoryProcedure> procedures;
    LoadRecordFile(
        L"vql_meta_procedures", "metadata procedures",
        [&](const RecordFields& fields, const std::string& path) { ReadProceduresRecord(procedures, fields, path); });
    return procedures;
}

void MetadataRepositoryOperations::LoadSuppliedVersion()
{
    ReportProgress(L"Loading supplied metadata repository version");
    const std::wstring path = GetRepositoryVersionFilePath();
    const std::string narrow = Utf16ToUtf8(path);
    RequireRegularFile(path);
    std::ifstream file(narrow);
    if (!file.is_open())
        throw std::runtime_error("Unable to open the file " + narrow);
    std::string line;
    // Only the first line counts. An empty file fails here instead of passing for a version.
    if (!std::getline(file, line))
        throw std::runtime_error("Unable to read from the file " + narrow);
    m_suppliedMetaVersion = ParseLeadingInt32(Utf8ToUtf16(line));
}

void MetadataRepositoryOperations::ReadRepositoryVersion()
{
    const auto table = Factory().CreateMetaTablesTable(m_connection.Connection()->CreateStatement());
    const auto row = Dao::ZeroOrOneRow(table->GetByName(L"vq_meta"));
    // No row for vq_meta gives version 0, so callers need no separate case for it.
    m_repositoryMetaVersion = row ? row->mt_version.Value() : 0;
}

// Looks up a display name and treats failure as "no name": a missing file, an unknown key and any
// standard exception while loading all give an empty result.
std::optional<std::wstring> MetadataRepositoryOperations::GetStaticDtmSetName(std::int32_t key)
{
    try {
        const std::wstring& folder = GetInstallPaths().dataTypeMappingsFolder;
        if (!DataTypeMapping::StaticDtmSetFileExists(folder, key))
            return std::nullopt;
        const auto id = DataTypeMapping::FindStaticDtmSetByKey(key);
        if (!id)
            return std::nullopt;
        DataTypeMapping::DtmSetXmlFileReader reader;
        // The load gets a flag of its own that stays false, so a cancel request on m_cancelFlag
        // does not reach it.
        const std::atomic<bool> neverCancelled{false};
        return DataTypeMapping::LoadDtmSetFromFile(reader, DataTypeMapping::StandardDtmSetFilePath(folder, id->name),
                                                   key, neverCancelled)
            .Name();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string MetadataRepositoryOperations::ElapsedSince(std::chrono::steady_clock::time_point started)
{
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // The division turns nanoseconds into units of 100 ns: 1.5 seconds is passed as 15,000,000.
    return FormatElapsedTime(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 100, true);
}

// Puts a new check on the same flag, so that whatever the check keeps between calls starts afresh
// with each load.
void MetadataRepositoryOperations::StartCancellationClock()
{
    m_cancellation = CancellationCheck(m_cancelFlag);
}

void MetadataRepositoryOperations::CheckCancellation()
{
    m_cancellation.Check();
}

void MetadataRepositoryOperations::ReportProgress(const std::wstring& text)
{
    if (m_progress != nullptr)
        m_progress->ReportIfDue(text);
}

}  // namespace Orvalin::KelCli

/*
 * Carries out the data type mapping verbs between set files, the standard sets and the repository.
 * Delete, Export and Show first ask whether the name is a standard set's, and only then look in
 * the tables. The methods that write to the repository hold a NameTurn from the look-up of the
 * name to the commit, so that no other holder of the turn can add, rename or remove the set in
 * between. Import and Modify read and check the whole file before they take the turn, so a bad
 * file never reaches the tables. Work that touches XML runs inside ReportingXmlErrors.
 */
#include "KelCli/DataTypeMappings/DataTypeMappingOperations.h"

#include <filesystem>
#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "DaoLib/DataTypeMappings/MetaWizardSetTable.h"
#include "DaoLib/DataTypeMappings/MetaWizardTypeTable.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Repository/NameTurn.h"
#include "DataTypeMappingLib/DtmSetXmlFile.h"
#include "DataTypeMappingLib/ProductXml.h"
#include "DataTypeMappingLib/StandardDtmSets.h"
#include "KelCli/DataTypeMappings/DtmSetRepository.h"
#include "KelCli/Files/FileValues.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "KelCli/SetFiles/ImportCopies.h"

namespace Orvalin::KelCli {

using namespace DataTypeMapping;

namespace {

std::runtime_error NoMappingSetNamed(const std::wstring& name)
{
    return std::runtime_error("No data type mapping set exists named " + QuotedForMessage(name));
}

std::runtime_error NotAValidSet(const std::wstring& fileName)
{
    return std::runtime_error("The file " + QuotedForMessage(fileName) + " is not a valid Data Type Mapping set");
}

bool PathExists(const std::wstring& path)
{
    // This overload of exists throws when the path's status cannot be read; false means only that
    // nothing is there.
    return std::filesystem::exists(std::filesystem::path(Utf16ToUtf8(path)));
}

// Document failures of the XML layer reach the user as parser errors.
template <typename Work>
auto ReportingXmlErrors(Work work)
{
    // Only XmlDomError is turned into a parser error. Other exceptions, such as the runtime errors
    // thrown inside the work, pass through with their own text.
    try {
        return work();
    } catch (const XmlDomError& error) {
        KEL_LOG(trace) << "Caught an exception: " << error.what();
        throw XmlParserError(error);
    }
}

// What the file gives is checked against the columns before anything is
// written; a name given instead of the file's is no fault of the file.
void RequireDtmSetFits(const DtmSetReadOnly& set, const std::wstring& newName, const std::wstring& fileName)
{
    // The place is put in front of failures that the file is to blame for. The column checks of
    // the set's contents get it in either case, the name check only when the name came from the
    // file.
    const std::string place = "the file " + QuotedForMessage(fileName);
    if (newName.empty())
        CheckingAt(place, [&] { RequireDtmSetNameFitsRepository(set.Name()); });
    else
        RequireDtmSetNameFitsRepository(newName);
    RequireDtmSetFitsRepository(set, place);
}

bool HasStandardPrefix(const std::wstring& name)
{
    // The comparison is exact, so a prefix in another letter case does not count as reserved.
    return name.starts_with(StandardSetNamePrefix);
}

}  // namespace

// The repository and the cancel flag are held by reference and must outlive this object. Both
// tables are fetched once here and shared by the methods.
DataTypeMappingOperations::DataTypeMappingOperations(IMetadataRepository& repository,
                                                     const std::atomic<bool>& cancelFlag)
    : m_repository(repository),
      m_cancelFlag(cancelFlag),
      m_sets(repository.GetDataAccessLayer().GetMetaWizardSetTable()),
      m_types(repository.GetDataAccessLayer().GetMetaWizardTypeTable())
{}

DataTypeMappingOperations::~DataTypeMappingOperations() = default;

void DataTypeMappingOperations::Delete(const std::wstring& name)
{
    // Refused before the turn is taken, so a standard name costs no wait and touches no table.
    if (FindStaticDtmSetByName(name))
        throw std::runtime_error("Default sets cannot be deleted");
    // The set is looked up and deleted with its mapping types in the turn a
    // modify takes to replace them: a second delete finds it gone, and no
    // mapping type is left of it.
    NameTurn turn(m_repository, MappingSetNamesTable);
    const auto key = FindDtmSetKeyByName(*m_repository.GetDataAccessLayer().GetMetaWizardSetTable(), name);
    if (!key)
        throw NoMappingSetNamed(name);
    // The rows go in a transaction of the callee's own, which is committed before the turn is. If
    // it throws, the turn is left without its commit.
    DeleteDtmSetFromRepository(m_repository.GetConnection(), *m_repository.GetDataAccessLayer().GetDbcConnectTable(),
                               *m_sets, *m_types, *key, name);
    turn.Commit();
}

void DataTypeMappingOperations::Export(const std::wstring& name, const std::wstring& fileName,
                                       ProgressSequence& progress)
{
    if (FindStaticDtmSetByName(name))
        throw std::runtime_error("Default sets cannot be exported");
    ReportingXmlErrors([&] {
        progress.ReportIfDue(L"Reading data from meta repo");
        DtmSetXmlFileReader reader;
        // The set is read completely before the file is written, so an unknown name or a cancelled
        // read leaves an existing file as it was. An unknown name comes back as an empty set, not
        // as an exception. The folder argument plays no part for a positive key, which is read
        // from the tables.
        const DtmSetReadOnly set = LoadDtmSetByName(*m_sets, *m_types, reader, L"", name, m_cancelFlag);
        // A file of a set without a name would be refused by every reader.
        if (set.IsEmpty())
            throw NoMappingSetNamed(name);
        progress.ReportIfDue(L"Writing XML file");
        DtmSetXmlFileWriter writer;
        WriteDtmSetToFile(writer, fileName, set, m_cancelFlag);
    });
}

void DataTypeMappingOperations::Import(const std::wstring& newName, const std::wstring& fileName,
                                       const std::wstring& standardFolder, ProgressSequence& progress)
{
    ReportingXmlErrors([&] {
        progress.ReportIfDue(L"Initialising import");
        const std::wstring schemaPath = JoinPath(standardFolder, std::wstring(DtmSchemaFileName));
        // Checked before anything is copied, so that a missing schema gives this message and not a
        // failure of the copy or the parser.
        if (!PathExists(schemaPath))
            throw std::runtime_error(
                "Data Type Mapping XML files require a schema definition file which cannot be found.\n\nThe file " +
                QuotedForMessage(schemaPath) + " does not exist.");
        // The file names its schema beside itself: both are read as copies
        // side by side, removed whatever the outcome.
        ImportCopies copies(m_cancelFlag);
        // The schema copy keeps the fixed name by which the XML file refers to it; the XML copy
        // may take whatever name Copy returns.
        copies.Copy(schemaPath, std::wstring(DtmSchemaFileName));
        const std::wstring xmlCopy = copies.Copy(fileName);

        progress.ReportIfDue(L"Reading XML file");
        DtmSetXmlFileReader reader;
        // The inner ReportingXmlErrors converts a document failure before it leaves the reading of
        // the copies; the outer one covers the rest of the import.
        const DtmSetReadOnly read = copies.ReadingCopies(
            [&] { return ReportingXmlErrors([&] { return LoadDtmSetFromFile(reader, xmlCopy, 0, m_cancelFlag); }); });
        if (read.IsEmpty())
            throw NotAValidSet(fileName);
        // A writeable copy is needed because a new name replaces the file's. The later look-up and
        // insert then use one name, whichever source it came from.
        DtmSetWriteable set(read);
        if (set.IsStandardSet() && newName.empty())
            throw std::runtime_error("When importing a default set, a new name must be supplied");
        if (!newName.empty())
            set.SetName(newName);
        RequireDtmSetFits(set, newName, fileName);
        // The set's name is looked up and inserted in one turn.
        NameTurn turn(m_repository, MappingSetNamesTable);
        // Import never overwrites. SaveDtmSetToRepository looks for the name as well, but this
        // check comes first and gives the message the user sees.
        if (FindDtmSetKeyByName(*m_sets, set.Name()))
            throw std::runtime_error("A data type mapping set already exists with that name.");

        progress.ReportIfDue(L"Writing data to meta repo");
        SaveDtmSetToRepository(m_repository.GetConnection(), *m_sets, *m_types, set, m_cancelFlag);
        turn.Commit();
    });
}

std::vector<DtmSetListItem> DataTypeMappingOperations::ListAll(ProgressSequence& progress)
{
    std::vector<DtmSetListItem> items;
    CancellationCheck cancellation(m_cancelFlag);
    const auto rows = m_sets->GetAll();
    for (; !rows->AtEnd(); rows->MoveNext()) {
        cancellation.Check();
        progress.ReportIfDue(L"Reading DTM sets from meta repo");
        // Names are not compared between the two sources: a stored set that shares a standard
        // set's name is listed twice, told apart by its origin.
        items.push_back({Rdbms::ToWString(rows->Current().mws_name), CustomFromMetaOrigin});
    }
    for (const DtmSetId& standard : GetStandardDtmSets()) {
        cancellation.Check();
        progress.ReportIfDue(L"Collecting statically defined DTM sets");
        items.push_back({standard.name, DefaultFromXmlOrigin});
    }
    return items;
}

void DataTypeMappingOperations::Modify(const std::wstring& newName, const std::wstring& fileName)
{
    ReportingXmlErrors([&] {
        DtmSetXmlFileReader reader;
        const DtmSetReadOnly set = LoadDtmSetFromFile(reader, fileName, 0, m_cancelFlag);
        if (set.IsEmpty())
            throw NotAValidSet(fileName);
        // Unlike Import, a new name does not help here: the file's set name is what finds the
        // stored set, and a standard set is not one that can be modified.
        if (set.IsStandardSet())
            throw std::runtime_error("The file " + QuotedForMessage(fileName) + " is using the reserved prefix " +
                                     QuotedForMessage(std::wstring(StandardSetNamePrefix)) + " in its set name");
        // Without this test a rename could give a stored set a name from the reserved range. An
        // empty name means that no rename is wanted.
        if (HasStandardPrefix(newName))
            throw std::runtime_error("The name " + QuotedForMessage(newName) + " is using the reserved prefix " +
                                     QuotedForMessage(std::wstring(StandardSetNamePrefix)));
        RequireDtmSetFits(set, newName, fileName);
        NameTurn turn(m_repository, MappingSetNamesTable);
        // With a file whose set is named A and a new name B, the row of A is found, takes the
        // file's contents and is stored as B. With an empty new name it stays A.
        UpdateDtmSetInRepository(m_repository.GetConnection(), *m_sets, *m_types, newName, set, m_cancelFlag);
        turn.Commit();
    });
}

DtmSetReadOnly DataTypeMappingOperations::Show(const std::wstring& name, const std::wstring& standardFolder,
                                               ProgressSequence& progress)
{
    return ReportingXmlErrors([&]() -> DtmSetReadOnly {
        DtmSetXmlFileReader reader;
        // Standard sets go first, so a stored set of the same name is not the one shown.
        if (const auto standard = FindStaticDtmSetByName(name)) {
            // Two standard sets share a key: the set found is the one read,
            // by its key and name, not the first set of its key.
            if (!PathExists(StandardDtmSetFilePath(standardFolder, standard->name)))
                throw std::runtime_error(
                    "The chosen Default Data Type Mapping set does not exist. This suggests an invalid "
                    "installation.\n\nPlease re-run the installer and if the problem persists please contact the "
                    "Support Team.\n\nName of the Data Type Mapping set is " +
                    QuotedForMessage(name + L".xml"));
            progress.ReportIfDue(L"Reading DTM set from meta repo");
            return *LoadStaticDtmSet(*standard, reader, standardFolder, m_cancelFlag);
        }
        // The look-up is separate from the load so that an unknown name becomes an error here
        // instead of an empty set.
        const auto key = FindDtmSetKeyByName(*m_repository.GetDataAccessLayer().GetMetaWizardSetTable(), name);
        if (!key)
            throw NoMappingSetNamed(name);
        progress.ReportIfDue(L"Reading DTM set from meta repo");
        return LoadDtmSetByKey(*m_sets, *m_types, reader, standardFolder, *key, m_cancelFlag);
    });
}

}  // namespace Orvalin::KelCli

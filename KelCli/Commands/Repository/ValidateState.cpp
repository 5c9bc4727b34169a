/*
 * Turns a ValidateState into an XML file and back, and decides whether the state holds anything to
 * change. Save has a ValidateStateDocument build the whole tree in memory and then write it; Load
 * reads a file into such a document and has Parse fill a fresh state. Build and Parse must agree
 * on element names and nesting, because Parse looks values up by path. The format version is
 * written first and checked before the values are read. Save and Load turn XmlDomError into
 * XmlParserError for their callers.
 */
#include "KelCli/Commands/Repository/ValidateState.h"

#include <libxml/tree.h>

#include <memory>
#include <stdexcept>

#include "CommonLib/TextConversion.h"
#include "CommonLib/Version.h"
#include "DataTypeMappingLib/ProductXml.h"
#include "KelCli/Files/FileValues.h"
#include "KelCli/Log/Logging.h"

namespace Orvalin::KelCli {
namespace {

constexpr const char* VersionPath = "/abc:ValidateState/abc:ValidateStateVersion";
// This path and the two below end in "abc:" so that a bare element name can be appended. Deeper
// steps bring their own prefix: "Messages/abc:Informational" after ResultsPath gives
// ".../abc:Validate_Results/abc:Messages/abc:Informational".
constexpr const char* SummaryPath = "/abc:ValidateState/abc:Validate_Results/abc:Summary/abc:";
constexpr const char* ResultsPath = "/abc:ValidateState/abc:Validate_Results/abc:";
constexpr const char* ColumnResultsPath = "/abc:ValidateState/abc:Column_Results/abc:";

// The type check passes over the whitespace text nodes that indentation puts between elements.
// Only the local name is compared, not the namespace.
bool IsElementNamed(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

class ValidateStateDocument : public ProductXmlDocument {
public:
    bool Read(const std::string& path, const std::atomic<bool>& cancelFlag) { return ReadFile(path, &cancelFlag); }
    void Save(const std::wstring& path) const { SaveIndented(path); }

    // A field added to ValidateState has to be written here and read in Parse, or it is lost
    // between saving and loading.
    void Build(const ValidateState& state)
    {
        xmlNode* root = CreateRoot("ValidateState");
        // The root declares the xsi prefix. A null return is reported as out of memory, so
        // building stops there.
        if (xmlNewNs(root, reinterpret_cast<const xmlChar*>(XmlSchemaInstanceNamespaceUri),
                     reinterpret_cast<const xmlChar*>("xsi")) == nullptr)
            throw XmlDomError(XmlErrorOutOfMemory);
        AppendTextElement(root, "ValidateStateVersion", ValidateStateFormatVersion().ToString());
        xmlNode* results = AppendElement(root, "Validate_Results");

        xmlNode* summary = AppendElement(results, "Summary");
        // A state without a Result gets an empty element, which Parse refuses, so Result has to be
        // set before saving if the file is to be loaded again.
        AppendTextElement(summary, "Result", state.Result ? ValidateResultText(*state.Result) : L"");
        AppendBoolean(summary, "Reset_Procedure_Targets", state.ResetProcedureTargets);
        AppendBoolean(summary, "Drop_Table_Joins", state.DropTableJoins);
        AppendBoolean(summary, "Apply_Cube_Fix", state.ApplyCubeFix);

        xmlNode* messages = AppendElement(results, "Messages");
        AppendTextList(messages, "Informational", "Message", state.InformationalMessages);
        AppendTextList(messages, "Warning", "Message", state.WarningMessages);
        xmlNode* tables = AppendElement(results, "Tables");
        AppendTextList(tables, "Add", "Table", state.TablesToAdd);
        AppendTextList(tables, "Copy", "Table", state.TablesToCopy);
        // The file has no list of views to add: the tables to add stand for it.
        xmlNode* views = AppendElement(results, "Views");
        AppendTextList(views, "Add", "View", state.TablesToAdd);
        AppendTextList(views, "Drop", "View", state.ViewsToDrop);
        xmlNode* alters = AppendElement(results, "Alter_Statements");
        AppendTextList(alters, "NonCube", "Alter", state.NonCubeAlterStatements);
        AppendTextList(alters, "Cube", "Alter", state.CubeAlterStatements);
        xmlNode* sequences = AppendElement(results, "Sequences");
        AppendTextList(sequences, "Add", "Sequence", state.SequencesToAdd);
        xmlNode* procedures = AppendElement(results, "Procedures");
        AppendTextList(procedures, "Add", "Procedure", state.ProceduresToAdd);
        AppendTextList(procedures, "Update", "Procedure", state.ProceduresToUpdate);
        xmlNode* indexes = AppendElement(results, "Indexes");
        AppendTextList(indexes, "Update", "Index", state.IndexesToUpdate);

        xmlNode* columns = AppendElement(root, "Column_Results");
        AppendColumnResults(columns, "Columns_Added", state.ColumnsAdded);
        AppendColumnResults(columns, "Columns_Updated", state.ColumnsUpdated);
        AppendColumnResults(columns, "Columns_Dropped", state.ColumnsDropped);
    }

    // Fills a local state and returns it only at the end, so an exception on the way leaves the
    // caller with nothing half read.
    ValidateState Parse() const
    {
        ValidateState state;
        RequireRoot("ValidateState");
        const std::wstring versionText = ReadRequiredText(VersionPath);
        const Version version = ParseFourPartVersion(versionText);
        // Only a newer format is refused. An equal or older version goes on, and list groups that
        // such a file lacks come back empty.
        if (version > ValidateStateFormatVersion())
            throw std::runtime_error("Unsupported Validate State version [" + Utf16ToUtf8(version.ToString()) +
                                     "]. This executable supports up to version [" +
                                     Utf16ToUtf8(ValidateStateFormatVersion().ToString()) + "]");

        // The text must match one of the three names exactly, letter case included. They are the
        // names ValidateResultText gives, so a new result needs a change in both places.
        const std::wstring result = ReadRequiredText(std::string(SummaryPath) + "Result");
        if (result == L"OldMetaVersion")
            state.Result = ValidateResult::OldMetaVersion;
        else if (result == L"RequiresUpgrade")
            state.Result = ValidateResult::RequiresUpgrade;
        else if (result == L"UpToDate")
            state.Result = ValidateResult::UpToDate;
        else
            throw std::runtime_error("XML is malformed. The Result element contains an unrecognised value.");
        // Just the exact text "true" sets a flag: "True" or "1" reads as false. A missing flag
        // element is an error, unlike a missing list.
        state.ResetProcedureTargets = ReadRequiredText(std::string(SummaryPath) + "Reset_Procedure_Targets") == L"true";
        state.DropTableJoins = ReadRequiredText(std::string(SummaryPath) + "Drop_Table_Joins") == L"true";
        state.ApplyCubeFix = ReadRequiredText(std::string(SummaryPath) + "Apply_Cube_Fix") == L"true";

        state.InformationalMessages = ReadTextList("Messages/abc:Informational", "Message");
        state.WarningMessages = ReadTextList("Messages/abc:Warning", "Message");
        state.TablesToAdd = ReadTextList("Tables/abc:Add", "Table");
        state.TablesToCopy = ReadTextList("Tables/abc:Copy", "Table");
        // What the views list says wins over the tables list.
        state.TablesToAdd = ReadTextList("Views/abc:Add", "View");
        state.ViewsToDrop = ReadTextList("Views/abc:Drop", "View");
        state.NonCubeAlterStatements = ReadTextList("Alter_Statements/abc:NonCube", "Alter");
        state.CubeAlterStatements = ReadTextList("Alter_Statements/abc:Cube", "Alter");
        state.SequencesToAdd = ReadTextList("Sequences/abc:Add", "Sequence");
        state.ProceduresToAdd = ReadTextList("Procedures/abc:Add", "Procedure");
        state.ProceduresToUpdate = ReadTextList("Procedures/abc:Update", "Procedure");
        state.IndexesToUpdate = ReadTextList("Indexes/abc:Update", "Index");

        state.ColumnsAdded = ReadColumnResults("Columns_Added");
        state.ColumnsUpdated = ReadColumnResults("Columns_Updated");
        state.ColumnsDropped = ReadColumnResults("Columns_Dropped");
        return state;
    }

private:
    void AppendBoolean(xmlNode* parent, const char* name, bool flag)
    {
        AppendTextElement(parent, name, flag ? L"true" : L"false");
    }

    // The group element is written even for an empty list, so an empty TablesToCopy still leaves a
    // "Copy" element without children.
    void AppendTextList(xmlNode* parent, const char* group, const char* child, const std::vector<std::wstring>& list)
    {
        xmlNode* groupNode = AppendElement(parent, group);
        for (const std::wstring& entry : list)
            AppendTextElement(groupNode, child, entry);
    }

    // Tables come out in the map's key order and columns in their stored order. A table "T" with
    // the column "C" of type "integer" becomes a Table element holding Name "T" and a Column
    // element, which holds Name "C" and DataType "integer".
    void AppendColumnResults(xmlNode* parent, const char* group, const ColumnResults& map)
    {
        xmlNode* groupNode = AppendElement(parent, group);
        for (const auto& [table, columns] : map) {
            xmlNode* tableNode = AppendElement(groupNode, "Table");
            AppendTextElement(tableNode, "Name", table);
            for (const auto& [name, dataType] : columns) {
                xmlNode* columnNode = AppendElement(tableNode, "Column");
                AppendTextElement(columnNode, "Name", name);
                AppendTextElement(columnNode, "DataType", dataType);
            }
        }
    }

    // Throws only when the element is absent. An empty element gives an empty string, and the
    // caller judges whether that is acceptable.
    std::wstring ReadRequiredText(const std::string& path) const
    {
        xmlNode* node = SelectSingleNode(nullptr, path);
        if (node == nullptr)
            throw std::runtime_error("XML is malformed. The element \"" + path + "\" was not found.");
        return NodeText(node);
    }

    // Collects the group's direct children of the given name in file order, duplicates included,
    // and ignores other nodes. A missing group gives an empty list, not an error.
    std::vector<std::wstring> ReadTextList(const std::string& path, const char* child) const
    {
        std::vector<std::wstring> list;
        xmlNode* group = SelectSingleNode(nullptr, ResultsPath + path);
        if (group == nullptr)
            return list;
        for (xmlNode* node = group->children; node != nullptr; node = node->next) {
            if (IsElementNamed(node, child))
                list.push_back(NodeText(node));
        }
        return list;
    }

    // Reads what AppendColumnResults writes. A missing group is an empty map, but a table without
    // a Name, or a column without a Name or DataType, ends the load.
    ColumnResults ReadColumnResults(const char* group) const
    {
        ColumnResults map;
        // One operand has to be a std::string, since two character pointers cannot be added.
        xmlNode* groupNode = SelectSingleNode(nullptr, ColumnResultsPath + std::string(group));
        if (groupNode == nullptr)
            return map;
        for (xmlNode* tableNode = groupNode->children; tableNode != nullptr; tableNode = tableNode->next) {
            if (!IsElementNamed(tableNode, "Table"))
                continue;
            // The leading "./" keeps the search to this table's own Name child, so the Name
            // elements of its columns are not picked up.
            xmlNode* tableName = SelectSingleNode(tableNode, "./abc:Name");
            if (tableName == nullptr)
                throw std::runtime_error("XML is malformed. A table is missing a Name child element");
            const std::wstring table = NodeText(tableName);
            // The entry is created before any column is read, so a table without columns is kept
            // and still counts in RequiresChanges. Two Table elements of the same name share one
            // entry, the later columns following the earlier ones.
            auto& columns = map[table];
            for (xmlNode* columnNode = tableNode->children; columnNode != nullptr; columnNode = columnNode->next) {
                if (!IsElementNamed(columnNode, "Column"))
                    continue;
                xmlNode* name = SelectSingleNode(columnNode, "./abc:Name");
                if (name == nullptr)
                    throw std::runtime_error("XML is malformed. A column is missing a Name child element (table \"" +
                                             Utf16ToUtf8(table) + "\")");
                const std::wstring column = NodeText(name);
                xmlNode* dataType = SelectSingleNode(columnNode, "./abc:DataType");
                if (dataType == nullptr)
                    throw std::runtime_error(
                        "XML is malformed. A column is missing a DataType child element (table \"" +
                        Utf16ToUtf8(table) + "\", column \"" + Utf16ToUtf8(column) + "\")");
                columns.emplace_back(column, NodeText(dataType));
            }
        }
        return map;
    }
};

// An XmlDomError goes through unchanged so that Save and Load can convert it. Any other
// runtime_error while the document is created is replaced by one general message.
std::unique_ptr<ValidateStateDocument> NewValidateStateDocument()
{
    try {
        return std::make_unique<ValidateStateDocument>();
    } catch (const XmlDomError&) {
        throw;
    } catch (const std::runtime_error&) {
        throw std::runtime_error("Unable to create an XML parser.");
    }
}

}  // namespace

const wchar_t* ValidateResultText(ValidateResult result)
{
    switch (result) {
        case ValidateResult::UpToDate:
            return L"UpToDate";
        case ValidateResult::OldMetaVersion:
            return L"OldMetaVersion";
        case ValidateResult::RequiresUpgrade:
            return L"RequiresUpgrade";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer. With no
    // default case above, compilers can warn when a new enumerator is not handled.
    return L"";
}

void ValidateState::AddInformational(const std::wstring& text)
{
    InformationalMessages.push_back(text);
    KEL_LOG(info) << ToLogText(text);
}

void ValidateState::AddWarning(const std::wstring& text)
{
    WarningMessages.push_back(text);
    KEL_LOG(warning) << ToLogText(text);
}

bool ValidateState::RequiresChanges() const
{
    // The loop runs over pointers, so no list is copied. A new list of changes has to be added
    // here, or a state holding nothing else would count as needing no changes.
    for (const auto* list : {&TablesToAdd, &TablesToCopy, &ViewsToDrop, &NonCubeAlterStatements, &CubeAlterStatements,
                             &SequencesToAdd, &ProceduresToAdd, &ProceduresToUpdate, &IndexesToUpdate}) {
        if (!list->empty())
            return true;
    }
    return !ColumnsAdded.empty() || !ColumnsUpdated.empty() || !ColumnsDropped.empty();
}

void ValidateState::Save(const std::wstring& path) const
{
    try {
        // The tree is complete before the file is written, so a failure in Build leaves an
        // existing file at the path untouched.
        const auto document = NewValidateStateDocument();
        document->Build(*this);
        document->Save(path);
    } catch (const XmlDomError& error) {
        throw XmlParserError(error);
    }
}

ValidateState ValidateState::Load(const std::wstring& path, const std::atomic<bool>& cancelFlag)
{
    std::unique_ptr<ValidateStateDocument> document;
    bool loaded = false;
    // Only DOM errors are converted in this step. Any other exception from creating or reading the
    // document reaches the caller as it is.
    try {
        document = NewValidateStateDocument();
        loaded = document->Read(Utf16ToUtf8(path), cancelFlag);
    } catch (const XmlDomError& error) {
        throw XmlParserError(error);
    }
    // A read that reports failure by its return value, not by an exception, becomes an error here,
    // so Parse never runs on a document that was not loaded.
    if (!loaded)
        throw std::runtime_error("Unable to load the XML file " + Utf16ToUtf8(path));
    try {
        return document->Parse();
    } catch (const XmlDomError& error) {
        // An exception thrown from a handler is not caught by the next handler of the same try, so
        // this XmlParserError leaves without the file's name added below.
        throw XmlParserError(error);
    } catch (const std::runtime_error& error) {
        // The contents' own refusals say what is wrong, not where.
        throw std::runtime_error(WithPlace(error.what(), "the file " + QuotedForMessage(path)));
    }
}

}  // namespace Orvalin::KelCli

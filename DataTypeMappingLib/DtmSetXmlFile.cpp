/*
 * Builds a data type mapping set as an XML document in memory, and reads one back into flat entry
 * records. For writing, the constructor makes the root, the setters and AddEntries put elements
 * under it, and nothing reaches the disk before Save. For reading, Load has to come first, because
 * it fills the document that the getters query. New elements are appended, so the order of the
 * writer's calls decides their order in the file.
 */
#include "DataTypeMappingLib/DtmSetXmlFile.h"

#include <libxml/tree.h>

#include <stdexcept>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "DataTypeMappingLib/ProductXml.h"

namespace Orvalin::DataTypeMapping {

namespace {

// These paths start at the document, so they are used without a context node. SelectNodes binds
// the prefix abc to the product namespace, whatever prefix the file itself uses.
const char* const EntriesPath = "/abc:data_type_mapping_set/abc:data_type_mapping";
const char* const DescriptionPath = "/abc:data_type_mapping_set/abc:mapping_set_description";
const char* const NullPolicyPath = "/abc:data_type_mapping_set/abc:mapping_set_null_policy";
// A schema location is a list separated by white space, so the spaces of the file name stay
// escaped as %20; plain ones would split it.
const char* const SchemaLocationFile = "./Data%20Type%20Mapping.xsd";

}  // namespace

DtmSetXmlFileBase::DtmSetXmlFileBase() = default;

DtmSetXmlFileBase::~DtmSetXmlFileBase() = default;

DtmSetXmlFileWriter::DtmSetXmlFileWriter()
{
    // The setters work on m_root and a null node makes them throw, so the root has to exist before
    // the first of them is called.
    CreateRoot("data_type_mapping_set");
}

void DtmSetXmlFileWriter::SetName(const std::wstring& name)
{
    SetAttribute(m_root, L"name", name);
    SetSchemaLocation(SchemaLocationFile);
}

void DtmSetXmlFileWriter::SetDescription(const std::wstring& description)
{
    // A second call replaces the text of the element already there, whereas a second AddEntries
    // appends its entries again.
    SetChildElementText(m_root, L"mapping_set_description", description);
}

void DtmSetXmlFileWriter::SetNullPolicy(const std::wstring& nullPolicy)
{
    SetChildElementText(m_root, L"mapping_set_null_policy", nullPolicy);
}

void DtmSetXmlFileWriter::AddEntries(const std::vector<DtmFileEntry>& entries)
{
    for (const auto& entry : entries)
        WriteEntry(entry);
}

void DtmSetXmlFileWriter::WriteEntry(const DtmFileEntry& entry)
{
    xmlNode* element = AppendElement(m_root, "data_type_mapping");
    SetAttribute(element, L"match_data_type", entry.matchDataType);
    SetAttribute(element, L"output_data_type", entry.outputDataType);
    // Left out, the flag would read back as active.
    SetAttribute(element, L"active_flag", entry.active ? L"true" : L"false");
    // A length of "10" alone gives match_parameters with just match_length in it; with all three
    // values empty the wrapper is left out too.
    if (!entry.matchLength.empty() || !entry.matchPrecision.empty() || !entry.matchScale.empty()) {
        xmlNode* parameters = AppendElement(element, "match_parameters");
        if (!entry.matchLength.empty())
            SetChildElementText(parameters, L"match_length", entry.matchLength);
        if (!entry.matchPrecision.empty())
            SetChildElementText(parameters, L"match_precision", entry.matchPrecision);
        if (!entry.matchScale.empty())
            SetChildElementText(parameters, L"match_scale", entry.matchScale);
    }
    // The transform type and model follow from the code when the file is read.
    if (!entry.transformCode.empty())
        SetChildElementText(element, L"transform_code", entry.transformCode);
    if (!entry.formatValue.empty())
        SetChildElementText(element, L"format_value", entry.formatValue);
    if (!entry.defaultValue.empty())
        SetChildElementText(element, L"default_value", entry.defaultValue);
    if (!entry.charsetValue.empty())
        SetChildElementText(element, L"charset_value", entry.charsetValue);
}

void DtmSetXmlFileWriter::Save(const std::wstring& path, const std::atomic<bool>& cancelFlag)
{
    SaveIndented(path, false, &cancelFlag);
}

void DtmSetXmlFileReader::Load(const std::wstring& path, const std::atomic<bool>& cancelFlag)
{
    const std::string narrowPath = Utf16ToUtf8(path);
    m_path = narrowPath;
    if (!ReadFile(narrowPath, &cancelFlag))
        throw std::runtime_error("Unable to load the XML file \"" + narrowPath + "\"");
    RequireRoot("data_type_mapping_set");
}

std::wstring DtmSetXmlFileReader::GetName()
{
    const auto name = GetAttribute(m_root, L"name");
    if (!name || name->empty())
        throw std::runtime_error("The data type mapping set has an absent or empty name (the file \"" + m_path +
                                 "\").");
    return *name;
}

std::vector<DtmFileEntry> DtmSetXmlFileReader::GetEntries()
{
    const std::vector<xmlNode*> nodes = SelectNodes(nullptr, EntriesPath);
    std::vector<DtmFileEntry> entries;
    entries.reserve(nodes.size());
    for (xmlNode* node : nodes)
        entries.push_back(ReadEntry(node));
    return entries;
}

DtmFileEntry DtmSetXmlFileReader::ReadEntry(xmlNode* element) const
{
    // A missing element and an empty one both give an empty string. WriteEntry leaves empty values
    // out, so they come back unchanged.
    const auto text = [&](const char* path) { return GetElementText(element, path).value_or(L""); };
    DtmFileEntry entry;
    const auto active = GetAttribute(element, L"active_flag");
    entry.active = !active || EqualsIgnoreAsciiCase(*active, L"true") || EqualsIgnoreAsciiCase(*active, L"1");
    entry.matchDataType = GetAttribute(element, L"match_data_type").value_or(L"");
    entry.outputDataType = GetAttribute(element, L"output_data_type").value_or(L"");
    entry.matchLength = text("./abc:match_parameters/abc:match_length");
    entry.matchPrecision = text("./abc:match_parameters/abc:match_precision");
    entry.matchScale = text("./abc:match_parameters/abc:match_scale");
    entry.transformCode = text("./abc:transform_code");
    entry.formatValue = text("./abc:format_value");
    entry.defaultValue = text("./abc:default_value");
    entry.charsetValue = text("./abc:charset_value");
    if (!entry.transformCode.empty()) {
        entry.transformType = L"D";
        entry.transformModel = entry.transformCode;
    }
    return entry;
}

DtmDescriptionAndNullPolicy DtmSetXmlFileReader::GetDescriptionAndNullPolicy()
{
    DtmDescriptionAndNullPolicy result;
    // Line ends are first reduced to \n so that an existing \r\n is not doubled: "a\r\nb\nc"
    // becomes "a\nb\nc", then "a\r\nb\r\nc". Without the element the description stays empty.
    if (auto description = GetElementText(nullptr, DescriptionPath))
        result.description = ReplaceAll(ReplaceAll(*description, L"\r\n", L"\n"), L"\n", L"\r\n");
    result.nullPolicy = NullPolicyFromText(NodeText(RequiredNode(nullptr, NullPolicyPath)));
    // The repository keeps a set's null policy inside its description, and
    // reads it back from there: a description that gives another policy than
    // the file's (the policy edited in the file) loses its markers, and the
    // file's policy is added, so that what is stored is what the file says.
    if (NullPolicyFromDescription(result.description) == result.nullPolicy)
        return result;
    for (const std::wstring_view marker : {L"NullPolicy=CopyNulls;", L"NullPolicy=NoNulls;"}) {
        for (std::size_t at = result.description.find(marker); at != std::wstring::npos;
             at = result.description.find(marker, at)) {
            // The line ends before the marker go with it. In "Sales\r\n\rNullPolicy=NoNulls;" the
            // marker is at 8, from moves back to 5, and 3 + 19 characters are erased, leaving
            // "Sales".
            std::size_t from = at;
            while (from > 0 && (result.description[from - 1] == L'\r' || result.description[from - 1] == L'\n'))
                --from;
            result.description.erase(from, at - from + marker.size());
            // The text behind the marker has moved up to from, so the search goes on there and
            // finds a marker that followed directly.
            at = from;
        }
    }
    // AllowNulls is expressed by the absence of a marker, so nothing is added for it.
    if (result.nullPolicy != DtmNullPolicy::AllowNulls)
        result.description += L"\n\rNullPolicy=" + NullPolicyToText(result.nullPolicy) + L";";
    return result;
}

}  // namespace Orvalin::DataTypeMapping

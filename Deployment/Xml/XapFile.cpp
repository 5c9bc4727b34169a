#include "Deployment/Xml/XapFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextEncoding.h"
#include "CommonLib/TextHelpers.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Repository/RepositoryLog.h"
#include "Deployment/Xml/XapTableState.h"
#include "Deployment/Xml/XapText.h"
#include "Deployment/Xml/XapTree.h"

namespace Orvalin::Deployment {

namespace {

// How much of the file the header is read from.
constexpr std::size_t kHeaderBytes = 8192;

constexpr std::int32_t kIndexType = 10;
constexpr std::int32_t kConnectionType = 11;

// The value between "<tag>" and the "</tag>" after it, as it stands.
bool ExtractHeaderTag(std::wstring_view text, const CString& tag, CString& value)
{
    const CString opening = L"<" + tag + L">";
    const std::size_t start = text.find(opening);
    if (start == std::wstring_view::npos)
        return false;
    const std::size_t valueStart = start + opening.size();
    const std::size_t end = text.find(L"</" + tag + L">", valueStart);
    if (end == std::wstring_view::npos)
        return false;
    value.assign(text.substr(valueStart, end - valueStart));
    return true;
}

std::wstring Decimal(std::int64_t value)
{
    return std::to_wstring(value);
}

}  // namespace

bool XapLessWithCase::operator()(const CString& a, const CString& b) const
{
    return CompareUtf16(a, b) < 0;
}

bool XapLessIgnoringCase::operator()(const CString& a, const CString& b) const
{
    return CompareUtf16(ToUpperCase(a), ToUpperCase(b)) < 0;
}

bool XapJoinConstraintKey::operator<(const XapJoinConstraintKey& other) const
{
    if (const int order = CompareUtf16(ReferencedTable, other.ReferencedTable); order != 0)
        return order < 0;
    if (const int order = CompareUtf16(ForeignKeyTable, other.ForeignKeyTable); order != 0)
        return order < 0;
    return CompareUtf16(ConstraintName, other.ConstraintName) < 0;
}

CXapFile::CXapFile(std::shared_ptr<Dao::IDatabaseTypeAttributesTable> databaseTypeAttributes)
    : m_dictionary(std::make_unique<CXapDictionary>()),
      m_connectionNames(1),
      m_connectionKeys(1, 0),
      m_connectionElements(1, nullptr),
      m_targetNames(1),
      m_targetElements(1, nullptr),
      m_objectNames(1),
      m_generationOrder{0},
      m_objectTypes(1, 0),
      m_objectKeys(1, 0),
      m_objectParents(1, nullptr),
      m_objectElements(1, nullptr),
      m_databaseTypeAttributes(std::move(databaseTypeAttributes))
{}

CXapFile::~CXapFile() = default;

void CXapFile::SetRepositoryKind(bool isOracle, bool isSqlServer, bool isDb2, bool isTeradata)
{
    m_isOracle = isOracle;
    m_isSqlServer = isSqlServer;
    m_isDb2 = isDb2;
    m_isTeradata = isTeradata;
}

CString CXapFile::StatementTerminator() const
{
    return m_isOracle ? CString() : CString(L";");
}

CString CXapFile::LongTextLiteral(const CString& doubledQuotes) const
{
    const Dao::DaoClassVariant variant = m_isOracle     ? Dao::DaoClassVariant::Oracle
                                         : m_isTeradata ? Dao::DaoClassVariant::Teradata
                                         : m_isDb2      ? Dao::DaoClassVariant::Db2
                                                        : Dao::DaoClassVariant::SqlServer;
    return Dao::QuoteLongText(variant, SingleQuotes(doubledQuotes));
}

std::int32_t CXapFile::RepositoryDatabaseType() const
{
    if (m_isSqlServer)
        return 2;
    if (m_isTeradata)
        return 4;
    if (m_isOracle)
        return 5;
    if (m_isDb2)
        return 3;
    return 2;
}

// ------------------------------------------------------------------- Header

bool CXapFile::LoadFile(XapHeader& header)
{
    // Only a regular file: a pipe would hold the read, a device never end it.
    const int fd = OpenRegularFile(PathFromText(m_fileName));
    if (fd < 0) {
        if (errno == NotAFileError)
            throw std::runtime_error(NotAFileText(m_fileName));
        m_errorText = FormatText(L"Unable to open the file [%s] for reading", {m_fileName});
        return false;
    }
    std::string bytes(kHeaderBytes, '\0');
    std::size_t count = 0;
    while (count < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + count, bytes.size() - count);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        count += static_cast<std::size_t>(got);
    }
    ::close(fd);
    bytes.resize(count);
    if (bytes.empty()) {
        m_errorText = FormatText(L"Unable to read from the file [%s]", {m_fileName});
        return false;
    }
    const bool unicode = IsUnicodeText(bytes);
    const std::wstring text = unicode ? DecodeUtf16LeText(bytes) : DecodeEightBitText(bytes, true);
    // A high surrogate at the very end of a cut read has its other half
    // after the cut.
    const bool cut =
        unicode && count == kHeaderBytes && !text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF;
    RequireConvertibleText(std::wstring_view(text).substr(0, text.size() - (cut ? 1 : 0)), m_fileName);

    const std::pair<XapTag, CString*> required[] = {
        {XapTag::ContentIdentifier, &header.Identifier},
        {XapTag::XmlVersion, &header.XmlVersion},
        {XapTag::ContentName, &header.Name},
        {XapTag::ContentVersion, &header.Version},
        {XapTag::Description, &header.Description},
        {XapTag::MetaVersion, &header.MetaVersion},
    };
    for (const auto& [tag, value] : required) {
        const CString name = m_dictionary->GetTagName(tag);
        if (!ExtractHeaderTag(text, name, *value)) {
            m_errorText = FormatText(L"Required tag [%s] is missing from the file [%s]", {name, m_fileName});
            return false;
        }
    }
    ExtractHeaderTag(text, m_dictionary->GetTagName(XapTag::KelVersion), header.ProductVersion);
    ExtractHeaderTag(text, m_dictionary->GetTagName(XapTag::MetaFullVersion), header.MetaFullVersion);
    return true;
}

// ------------------------------------------------------------------ Loading

bool CXapFile::LoadApplication()
{
    if (!OpenFile())
        return false;
    const bool parsed = Parse();
    // Everything from here on reads the tree.
    ReleaseDocumentText();
    return parsed && CollectObjects();
}

bool CXapFile::CheckStructure()
{
    using XapTree::LastChild;
    const CXapDictionary& tags = *m_dictionary;
    CXMLTag* deploy = LastChild(m_root.get(), tags.GetTagName(XapTag::Deploy));
    if (!deploy) {
        m_errorText =
            L"Failed to find the Deploy tag. The XML file may be incomplete.\r\nDeploy should be the main tag.";
        return false;
    }
    m_configuration = LastChild(deploy, tags.GetTagName(XapTag::Configuration));
    m_objects = LastChild(deploy, tags.GetTagName(XapTag::Objects));
    if (!m_configuration) {
        m_errorText =
            L"Failed to find the Configuration tag. The XML file may be incomplete.\r\nConfiguration should "
            L"be under the Deploy tag.";
        return false;
    }
    if (!m_objects) {
        m_errorText =
            L"Failed to find the Objects tag. The XML file may be incomplete.\r\nObjects should be under the "
            L"Deploy tag.";
        return false;
    }
    m_connections = LastChild(m_objects, tags.GetTagName(XapTag::Connections));
    m_tables = LastChild(m_objects, tags.GetTagName(XapTag::Tables));
    m_joins = LastChild(m_objects, tags.GetTagName(XapTag::Joins));
    m_storageTargetLocations = LastChild(m_configuration, tags.GetTagName(XapTag::StorageTargetLocations));
    m_tableTypes = LastChild(m_configuration, tags.GetTagName(XapTag::TableTypes));
    return true;
}

bool CXapFile::CollectObjects()
{
    if (!CheckStructure())
        return false;

    if (m_connections && m_connections->HasChildren()) {
        for (std::size_t i = 0; i < m_connections->ChildCount(); ++i) {
            if (!CollectConnection(m_connections->ChildAt(i)))
                return false;
            if (i > 0 && m_connectionCount >= ConnectionLimit) {
                m_errorText = L"The maximum of 9,999 connections has been reached";
                return false;
            }
        }
    }
    if (!CollectTargets())
        return false;
    for (std::int32_t c = 1; c <= m_connectionCount; ++c) {
        const auto at = static_cast<std::size_t>(c);
        AddObject(m_connectionNames[at], m_connectionKeys[at], kConnectionType, m_connectionElements[at], nullptr);
    }

    if (!m_tables || !m_tables->HasChildren())
        return false;
    for (std::size_t i = 0; i < m_tables->ChildCount(); ++i) {
        // A table refused for its name leaves its message and loading goes
        // on; a name no repository can hold ends it.
        CollectTable(m_tables->ChildAt(i));
        if (m_nameTooLong)
            return false;
        if (i > 0 && m_objectCount >= ObjectLimit) {
            m_errorText = L"The maximum of 99,999 Objects has been reached";
            return false;
        }
    }
    for (std::size_t t = 0; t < m_tables->ChildCount(); ++t) {
        CXMLTag* table = m_tables->ChildAt(t);
        CXMLTag* indexes = XapTree::FirstChild(table, L"indexes");
        if (!indexes)
            continue;
        for (std::size_t i = 0; i < indexes->ChildCount(); ++i) {
            CollectIndex(table, indexes->ChildAt(i));
            if (m_nameTooLong)
                return false;
            if (m_objectCount >= ObjectLimit) {
                m_errorText = L"The maximum of 99,999 Objects has been reached";
                return false;
            }
        }
    }

    if (!CheckObjectTypes())
        return false;
    CollectJoins();
    CollectJoinConstraints();
    return CheckTableNames();
}

bool CXapFile::CollectConnection(CXMLTag* element)
{
    if (element->AttributeCount() > 0 && !NameFits(element->AttributeAt(0), L"connection"))
        return false;
    const CString name = XapTree::FirstAttributeValue(element);
    // The connection record separates its fields by commas and names the
    // connection in a token that runs to the next one: a name holding a
    // comma cannot be carried.
    if (name.find(L',') != CString::npos) {
        SetErrorText(7, L"connection", name);
        return false;
    }
    ++m_connectionCount;
    ++m_keyCounter;
    m_connectionNames.push_back(name);
    m_connectionKeys.push_back(m_keyCounter);
    m_connectionElements.push_back(element);
    return true;
}

bool CXapFile::CollectTargets()
{
    if (!m_storageTargetLocations || !m_storageTargetLocations->HasChildren())
        return true;
    for (std::size_t i = 0; i < m_storageTargetLocations->ChildCount(); ++i) {
        CXMLTag* target = m_storageTargetLocations->ChildAt(i);
        if (target->AttributeCount() > 0 && !NameFits(target->AttributeAt(0), L"target"))
            return false;
        const CString name = XapTree::FirstAttributeValue(target);
        // The target line separates its fields by semicolons.
        for (const CString& text : {name, XapTree::ChildText(target, L"target_location_database"),
                                    XapTree::ChildText(target, L"target_location_schema")}) {
            if (text.find(L';') != CString::npos) {
                SetErrorText(7, L"target", text);
                return false;
            }
        }
        ++m_targetCount;
        m_targetNames.push_back(name);
        m_targetElements.push_back(target);
        if (i > 0 && m_targetCount >= TargetLimit) {
            m_errorText = L"The maximum of 9,999 targets has been reached";
            return false;
        }
    }
    return true;
}

bool CXapFile::NameFits(const CXMLAtt* attribute, const wchar_t* kind)
{
    if (attribute == nullptr || attribute->Value().size() <= ObjectNameWidth)
        return true;
    const std::wstring_view value = attribute->Value();
    const std::size_t first = std::min(value.find_first_not_of(L" \t\r\n"), value.size());
    const std::size_t last = value.find_last_not_of(L" \t\r\n");
    if (last == std::wstring_view::npos || last + 1 - first <= ObjectNameWidth)
        return true;
    m_errorText = FormatText(L"The %s name \"%s...\" is longer than %s characters",
                             {kind, CString(Utf16Prefix(value.substr(first), ObjectNameWidth)),
                              Decimal(static_cast<std::int64_t>(ObjectNameWidth))});
    m_nameTooLong = true;
    return false;
}

bool CXapFile::CollectTable(CXMLTag* element)
{
    const CXMLAtt* nameAttribute = XapTree::LastAttribute(element, L"name");
    if (!NameFits(nameAttribute, L"table"))
        return false;
    CString name = nameAttribute ? nameAttribute->Value() : CString();
    if (!XapTree::FirstChild(element, L"short_name"))
        element->AddChild(L"short_name", CString(Utf16Prefix(name, 22)));
    name = TrimWhiteSpace(name);
    if (!IsValidObjectName(name)) {
        SetErrorText(7, L"table", name);
        return false;
    }
    ++m_keyCounter;
    std::int32_t type = 0;
    if (!GetTableType(element, type))
        type = 0;
    AddObject(name, m_keyCounter, type, element, nullptr);
    return true;
}

bool CXapFile::CollectIndex(CXMLTag* table, CXMLTag* element)
{
    const CXMLAtt* nameAttribute = XapTree::LastAttribute(element, L"name");
    if (!NameFits(nameAttribute, L"index"))
        return false;
    const CString name = TrimWhiteSpace(nameAttribute ? nameAttribute->Value() : CString());
    if (!IsValidObjectName(name)) {
        SetErrorText(7, L"index", name);
        return false;
    }
    ++m_keyCounter;
    AddObject(name, m_keyCounter, kIndexType, element, table);
    return true;
}

void CXapFile::AddObject(const CString& name, std::uint32_t key, std::int32_t type, CXMLTag* element, CXMLTag* parent)
{
    ++m_objectCount;
    m_objectNames.push_back(name);
    m_objectKeys.push_back(key);
    m_objectTypes.push_back(type);
    m_objectElements.push_back(element);
    m_objectParents.push_back(parent);
}

bool CXapFile::CheckObjectTypes()
{
    const std::vector<std::int32_t>& order = m_dictionary->TypeOrder();
    for (std::int32_t i = 1; i <= m_objectCount; ++i) {
        const std::int32_t type = m_objectTypes[static_cast<std::size_t>(i)];
        if (std::find(order.begin(), order.end(), type) != order.end())
            continue;
        const CString& name = m_objectNames[static_cast<std::size_t>(i)];
        CString typeName;
        CString parent;
        CString message;
        if (FindTableTypeByCode(Decimal(type), typeName, parent)) {
            if (!parent.empty())
                typeName += L" (" + parent + L")";
            message = FormatText(L"This application contains an object named %s that is using the unsupported type %s.",
                                 {name, typeName});
        } else {
            message =
                FormatText(L"This application contains an object named %s that is using an unsupported type.", {name});
        }
        // Nobody is there to answer a message box: the message goes to the
        // log and stays as the reason of the failed load.
        KelCli::RepositoryLog(KelCli::RepositoryLogLevel::Error, Utf16ToUtf8Lossy(message));
        m_errorText = message;
        return false;
    }

    std::map<std::int32_t, std::vector<std::int32_t>> byType;
    for (std::int32_t i = 1; i <= m_objectCount; ++i)
        byType[m_objectTypes[static_cast<std::size_t>(i)]].push_back(i);
    m_generationOrder.assign(1, 0);
    for (std::size_t t = 1; t < order.size(); ++t) {
        const auto objects = byType.find(order[t]);
        if (objects != byType.end())
            m_generationOrder.insert(m_generationOrder.end(), objects->second.begin(), objects->second.end());
    }
    return true;
}

bool CXapFile::CheckTableNames()
{
    for (std::size_t i = 0; i < m_tables->ChildCount(); ++i) {
        const CXMLTag* table = m_tables->ChildAt(i);
        CString name;
        for (std::size_t a = 0; a < table->AttributeCount(); ++a) {
            const CXMLAtt* attribute = table->AttributeAt(a);
            if (attribute->Name() == L"name" && !attribute->Value().empty()) {
                name = TrimWhiteSpace(attribute->Value());
                break;
            }
        }
        CString shortName;
        for (std::size_t c = 0; c < table->ChildCount(); ++c) {
            const CXMLTag* child = table->ChildAt(c);
            if (child->Name() == L"short_name" && !child->Value().empty()) {
                shortName = TrimWhiteSpace(child->Value());
                break;
            }
        }
        if (!IsValidObjectName(name)) {
            m_errorText = FormatText(
                L"This application file contains an invalid table name.\r\n\r\nThe name \"%s\" is invalid.", {name});
            return false;
        }
        if (!IsValidObjectName(shortName)) {
            m_errorText = FormatText(
                L"This application file contains an invalid short table name.\r\n\r\nThe short name \"%s\" is invalid.",
                {shortName});
            return false;
        }
        if (!ShortNameFits(shortName, L"the table \"" + name + L"\""))
            return false;
        // The short names of its source sets go into a column as narrow,
        // as they are written.
        const CXMLTag* sourceSets = XapTree::FirstChild(table, L"source_sets");
        for (std::size_t s = 0; sourceSets && s < sourceSets->ChildCount(); ++s) {
            const CXMLTag* sourceSet = sourceSets->ChildAt(s);
            if (sourceSet->Name() != L"source_set" || !XapTree::FirstChild(sourceSet, L"short_name"))
                continue;
            const CString setName =
                XapTree::FirstAttributeIs(sourceSet, L"name") ? XapTree::FirstAttributeValue(sourceSet) : CString();
            if (!ShortNameFits(XapTree::ChildText(sourceSet, L"short_name"),
                               L"the source set \"" + setName + L"\" of the table \"" + name + L"\""))
                return false;
        }
    }
    return true;
}

bool CXapFile::ShortNameFits(const CString& shortName, const CString& owner)
{
    if (shortName.size() <= ShortNameWidth)
        return true;
    m_errorText = FormatText(L"The short name \"%s\" of %s is longer than %s characters",
                             {shortName, owner, Decimal(static_cast<std::int64_t>(ShortNameWidth))});
    return false;
}

// --------------------------------------------------------------- Iterations

CString CXapFile::ObjectLine(std::int32_t object) const
{
    const auto at = static_cast<std::size_t>(object);
    return FormatText(L"%d;%d;%s", {Decimal(m_objectTypes[at]), Decimal(m_objectKeys[at]), m_objectNames[at]});
}

CString CXapFile::GetFirstObjectLine()
{
    m_objectLineCursor = 0;
    if (m_objectCount == 0 || m_generationOrder.size() < 2)
        return {};
    m_objectLineCursor = 1;
    return ObjectLine(m_generationOrder[1]);
}

CString CXapFile::GetNextObjectLine()
{
    if (m_objectLineCursor >= m_objectCount ||
        static_cast<std::size_t>(m_objectLineCursor) + 1 >= m_generationOrder.size())
        return {};
    ++m_objectLineCursor;
    return ObjectLine(m_generationOrder[static_cast<std::size_t>(m_objectLineCursor)]);
}

CString CXapFile::ObjectText(std::int32_t object)
{
    switch (m_objectTypes[static_cast<std::size_t>(object)]) {
        case kConnectionType:
            return MakeConnectionStatements(object);
        case kIndexType:
            return MakeIndexStatements(object);
        case 2:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 12:
        case 18:
        case 20:
        case 21:
        case 22:
        case 26:
        case 27:
        case 28:
        case 29:
        case 30:
        case 31:
        case 32:
            return BuildTableStatements(object);
        default:
            return {};
    }
}

CString CXapFile::GetFirstLine()
{
    m_lineLimit = m_objectCount;
    m_lineCursor = 0;
    if (m_objectCount == 0 || m_generationOrder.size() < 2)
        return {};
    m_lineCursor = 1;
    return ObjectText(m_generationOrder[1]);
}

CString CXapFile::GetNextLine()
{
    if (m_lineCursor >= m_lineLimit || static_cast<std::size_t>(m_lineCursor) + 1 >= m_generationOrder.size())
        return {};
    ++m_lineCursor;
    return ObjectText(m_generationOrder[static_cast<std::size_t>(m_lineCursor)]);
}

bool CXapFile::ResetLines()
{
    m_lineLimit = m_objectCount;
    m_lineCursor = 0;
    return true;
}

CString CXapFile::SetErrorText(std::int32_t code, const CString& a, const CString& b, const CString& c)
{
    switch (code) {
        case 1:
            m_errorText = FormatText(
                L"Failed to Acquire the Table Name attribute for table %s, attribute name was %s (%s)\r\n", {a, b, c});
            break;
        case 2:
            m_errorText = FormatText(
                L"Failed to Acquire the Column Name attribute for table %s, attribute name was %s (%s)\r\n", {a, b, c});
            break;
        case 3:
            m_errorText = FormatText(
                L"Failed to Acquire the Index Name attribute for table %s, attribute name was %s (%s)\r\n", {a, b, c});
            break;
        case 4:
            m_errorText = FormatText(
                L"Failed to Acquire the Index Column Name attribute for table %s, attribute name was %s (%s)\r\n",
                {a, b, c});
            break;
        case 5:
            m_errorText = FormatText(
                L"Failed to Acquire the Table Name attribute (from Index) for table %s, attribute name was %s (%s)\r\n",
                {a, b, c});
            break;
        case 6:
            m_errorText = FormatText(
                L"The following index for table %s contains no columns, index name was %s (%s)\r\n", {a, b, c});
            break;
        case 7:
            m_errorText = FormatText(L"The %s name \"%s\" contains one or more invalid characters", {a, b});
            break;
        case 8:
            m_errorText = L"Connection names must not be empty";
            break;
        case 9:
            m_errorText = L"Failed to Acquire the Load Date Transformation for Custom database type";
            break;
        default:
            m_errorText = FormatText(L"Unknown error building SQL for table %s, bad data was %s (%s)\r\n", {a, b, c});
            break;
    }
    return m_errorText;
}

}  // namespace Orvalin::Deployment

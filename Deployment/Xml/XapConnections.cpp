// Connections and target locations of an XML application file, in the text
// forms a file-set application carries: the connection record of the data
// file (with the attribute rows of a configured connection) and the
// connection and target lines of the connection file.
#include <array>
#include <string_view>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextHelpers.h"
#include "Deployment/StatementTokens.h"
#include "Deployment/Xml/XapFile.h"
#include "Deployment/Xml/XapText.h"
#include "Deployment/Xml/XapTree.h"

namespace Orvalin::Deployment {

namespace {

struct ConnectionKind {
    std::wstring_view element;
    std::wstring_view recordLetter;
    std::wstring_view lineLetter;
};

constexpr ConnectionKind kConnectionKinds[] = {
    {L"odbc_connection", L"O", L"O"},
    {L"host_connection", L"W", L"W"},
    {L"configured_connection", L"Z", L"Z"},
};
// Any other element is a database connection, "D" in the record; its line
// has always carried "O".
constexpr ConnectionKind kDatabaseConnection{L"", L"D", L"O"};

const ConnectionKind& KindOfConnection(std::wstring_view elementName)
{
    for (const ConnectionKind& kind : kConnectionKinds) {
        if (EqualsIgnoreAsciiCase(elementName, kind.element))
            return kind;
    }
    return kDatabaseConnection;
}

struct RdbmsPart {
    std::wstring_view part;
    std::int32_t code;
};

constexpr RdbmsPart kRdbmsParts[] = {
    {L"server", 2},  {L"db2", 3},   {L"teradata", 4}, {L"oracle", 5},
    {L"netezza", 6}, {L"green", 7}, {L"hive", 8},     {L"analysis", 9},
};

// The database type of a connection from its "rdbms" text: the first part
// the text holds, 1 for none of them, 0 without the text.
std::int32_t ConnectionDatabaseType(const CXMLTag* rdbms)
{
    if (!rdbms)
        return 0;
    const std::wstring text = ToAsciiLower(rdbms->Value());
    for (const RdbmsPart& entry : kRdbmsParts) {
        if (text.find(entry.part) != std::wstring::npos)
            return entry.code;
    }
    return 1;
}

// A field of the connection record that holds a comma would shift every
// field after it, and one that begins with the escape prefix would be
// decoded: such a value is written caret-escaped, as the record's reader
// undoes it ("^^", then "^^" for each caret and "^;" for each comma).
CString RecordField(const CString& value)
{
    const bool escapePrefix = value.size() >= 2 && value[0] == L'^' && value[1] == L'^';
    if (value.find(L',') == CString::npos && !escapePrefix)
        return value;
    CString escaped = L"^^";
    for (wchar_t c : value) {
        if (c == L'^')
            escaped += L"^^";
        else if (c == L',')
            escaped += L"^;";
        else
            escaped += c;
    }
    return escaped;
}

constexpr std::wstring_view kConfiguredArchitecture =
    L"^^DefLoad~= 0017; Script based load; OdbcDsnArch~= 2; 32; DefSch~= 000;; TptLoadScriptArch~= 2; 32;";
constexpr std::wstring_view kConfiguredConnectString = L"^^";
constexpr std::wstring_view kConfiguredAuthentication = L"DefODBCUser~= 1;";

constexpr std::wstring_view kAttributeColumns =
    L"ta_obj_key, ta_type, ta_ind_1, ta_ind_2, ta_ind_3, "
    L"ta_ind_4, ta_ind_5, ta_ind_6, ta_ind_7, ta_ind_8, "
    L"ta_ind_9, ta_ind_10, ta_ind_11, ta_ind_12, ta_text_1, "
    L"ta_text_2, ta_text_3, ta_text_4, ta_text_5, ta_text_6, "
    L"ta_text_7, ta_text_8, ta_text_9, ta_text_10, ta_text_11, "
    L"ta_text_12, ta_val_1, ta_val_2, ta_val_3, ta_val_4, "
    L"ta_val_5, ta_val_6, ta_val_7, ta_val_8, ta_val_9, "
    L"ta_val_10, ta_val_11, ta_val_12) ";

constexpr std::wstring_view kTwelveEmptyIndicators = L"'', '', '', '', '', '', '', '', '', '', '', '', ";
constexpr std::wstring_view kElevenEmptyTexts = L"'', '', '', '', '', '', '', '', '', '', '', ";

}  // namespace

CString CXapFile::MakeConnectionStatements(std::int32_t object)
{
    const CXMLTag* element = m_objectElements.at(static_cast<std::size_t>(object));
    if (!element)
        return {};
    using XapTree::ChildText;
    using XapTree::FirstChild;

    const ConnectionKind& kind = KindOfConnection(element->Name());
    const bool configured = kind.recordLetter == L"Z";
    const std::int32_t databaseType = ConnectionDatabaseType(FirstChild(element, L"rdbms"));

    CString connectString;
    if (const CXMLTag* text = FirstChild(element, L"connection_string"))
        AppendTextProperty(connectString, L"JDBCCON", text->Value(), 4, 0);
    if (const CXMLTag* driver = FirstChild(element, L"driver"))
        AppendTextProperty(connectString, L"JDBCDRV", driver->Value(), 4, 0);

    CString architecture;
    if (const CXMLTag* arch = FirstChild(element, L"architecture")) {
        if (arch->Value() == L"x86")
            AppendTextProperty(architecture, L"OdbcDsnArch~", L"32", 0, 0);
        else if (arch->Value() == L"x64")
            AppendTextProperty(architecture, L"OdbcDsnArch~", L"64", 0, 0);
    }

    const CString& name = m_objectNames.at(static_cast<std::size_t>(object));
    CString authentication;
    if (configured) {
        architecture = kConfiguredArchitecture;
        connectString = kConfiguredConnectString;
        authentication = kConfiguredAuthentication;
    } else {
        connectString = RecordField(connectString);
    }

    const std::array<CString, 23> fields = {
        name,
        CString(kind.recordLetter),
        L"IP",
        L"",
        L"",
        RecordField(ChildText(element, L"database")),
        RecordField(ChildText(element, L"dsn")),
        RecordField(ChildText(element, L"user")),
        L"",
        L"",
        L"",
        RecordField(ChildText(element, L"path")),
        L"",
        L"",
        L"",
        L"",
        L"",
        L"",
        L"",
        architecture,
        connectString,
        L"",
        authentication,
    };
    CString record = CString(Tokens::Sql) + L" " + CString(Tokens::Connection) + L" ";
    for (const CString& field : fields)
        record.append(field).append(1, L',');
    record += std::to_wstring(databaseType) + L"\r\n";
    if (configured)
        record += MakeConnectionAttributeStatements(CString(kind.recordLetter), name);
    return record;
}

CString CXapFile::MakeConnectionAttributeStatements(const CString& letter, const CString& name)
{
    const CString head = CString(Tokens::Sql) + L" insert into " + CString(Tokens::Database) + L"vq_table_attributes(" +
                         CString(kAttributeColumns) + L"values (" + CString(Tokens::ConnObjKey) + name;
    const CString end = StatementTerminator() + L"\r\n";
    const CString zeros = L"0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)";

    CString statements;
    statements +=
        head + L", 'B', " + CString(kTwelveEmptyIndicators) +
        L"'CP_HGX_Context[VQH]hgx[VQH]CP_HGX_Host[VQH][VQH]CP_HGX_Port[VQH][VQH]CP_HGX_SqoopBaseTargetDir[VQH]"
        L"[VQH]CP_Sqoop_ConnMgr[VQH][VQH]CP_Sqoop_ExportColumns[VQH]1[VQH]CP_Sqoop_OmitDriver[VQH]0[VQH]CP_"
        L"Sqoop_QualifyTable[VQH]1[VQH]', " +
        CString(kElevenEmptyTexts) + L"0, " + zeros + end;
    statements += head + L", 'E', " + CString(kTwelveEmptyIndicators) + L"'', " + CString(kElevenEmptyTexts) + L"0, " +
                  zeros + end;
    if (letter == L"Z") {
        statements += head + L", 'K', " + CString(kTwelveEmptyIndicators) + L"'Windows', " +
                      CString(kElevenEmptyTexts) + CString(Tokens::Sub) + L"BROWSESCRIPT_DefaultBrowseScript, " +
                      zeros + end;
        statements += head + L", 'N', " + CString(kTwelveEmptyIndicators) + L"'', " + CString(kElevenEmptyTexts) +
                      CString(Tokens::Sub) + L"UICONFIG_CONN_DefaultConnectionConfig, " + CString(Tokens::Sub) +
                      L"UICONFIG_LOAD_DefaultLoadTableConfig, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)" + end;
    }
    return statements;
}

CString CXapFile::MakeConnectionLine(std::uint32_t key, const CString& elementName, const CString& connectionName)
{
    return FormatText(L"%d;%s%s", {std::to_wstring(key), KindOfConnection(elementName).lineLetter, connectionName});
}

CString CXapFile::ConnectionLine(std::int32_t connection)
{
    const auto at = static_cast<std::size_t>(connection);
    const CXMLTag* element = m_connectionElements[at];
    if (!element || !element->HasAttributes())
        return {};
    return MakeConnectionLine(m_connectionKeys[at], element->Name(), XapTree::FirstAttributeValue(element));
}

CString CXapFile::GetFirstConnectionLine()
{
    if (m_connectionCount == 0 || !m_connections || !m_connections->HasChildren())
        return {};
    m_connectionLineCursor = 1;
    return ConnectionLine(1);
}

CString CXapFile::GetNextConnectionLine()
{
    ++m_connectionLineCursor;
    if (m_connectionLineCursor < 1 || m_connectionLineCursor > m_connectionCount)
        return {};
    return ConnectionLine(m_connectionLineCursor);
}

CString CXapFile::MakeTargetLine(const CXMLTag* target)
{
    using XapTree::ChildText;
    const CXMLTag* rdbms = XapTree::FirstChild(target, L"target_location_rdbms");
    const std::int32_t code = rdbms ? CXapDictionary::GetTargetTypeCode(rdbms->Value()) : 0;
    return FormatText(L"_VQ&TARGET_%s;%d;0;%d;%s;%s;;",
                      {XapTree::FirstAttributeValue(target), std::to_wstring(m_targetLineCursor), std::to_wstring(code),
                       ChildText(target, L"target_location_database"), ChildText(target, L"target_location_schema")});
}

CString CXapFile::GetFirstTargetLine()
{
    if (m_targetCount == 0 || !m_storageTargetLocations || !m_storageTargetLocations->HasChildren())
        return {};
    m_targetLineCursor = 1;
    return MakeTargetLine(m_targetElements[1]);
}

CString CXapFile::GetNextTargetLine()
{
    ++m_targetLineCursor;
    if (m_targetLineCursor < 1 || m_targetLineCursor > m_targetCount)
        return {};
    return MakeTargetLine(m_targetElements[static_cast<std::size_t>(m_targetLineCursor)]);
}

std::int32_t CXapFile::ResolveTargetLocation(const CXMLTag* table, CString& database, CString& schema)
{
    database.clear();
    schema.clear();
    const CXMLTag* target = nullptr;
    if (const CXMLTag* location = XapTree::FirstChild(table, L"target_location")) {
        for (std::int32_t t = 1; t <= m_targetCount; ++t) {
            if (EqualsIgnoreUpperCase(location->Value(), m_targetNames[static_cast<std::size_t>(t)]))
                target = m_targetElements[static_cast<std::size_t>(t)];
        }
    }
    if (!target)
        return RepositoryDatabaseType();
    const CXMLTag* rdbms = XapTree::FirstChild(target, L"target_location_rdbms");
    const std::int32_t code = rdbms ? CXapDictionary::GetTargetTypeCode(rdbms->Value()) : -1;
    if (const CXMLTag* child = XapTree::FirstChild(target, L"target_location_database"))
        database = child->Value();
    if (const CXMLTag* child = XapTree::FirstChild(target, L"target_location_schema"))
        schema = child->Value();
    return code;
}

}  // namespace Orvalin::Deployment

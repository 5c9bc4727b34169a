#pragma once
// What the conversion of one table of an XML application gathers before it
// writes the table's rows: shared by the table steps (XapTables.cpp) and the
// column step (XapColumns.cpp), used nowhere else.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CommonLib/CString.h"
#include "Deployment/Xml/XapFile.h"

namespace Orvalin::Deployment {

// The RDBMS of the metadata repository, as the statements are written for
// it: Oracle when none of the other three flags is set.
enum class XapRepository { SqlServer, Db2, Teradata, Oracle };

// The key expressions of the repository's RDBMS.
struct XapKeyTexts {
    CString newObjectKey;             // the object row's own key, up to the name's opening quote
    CString currentObjectKey;         // the object's key in every other row
    CString newSourceMappingKey;      // a source mapping row's own key, with ", "
    CString currentSourceMappingKey;  // the source mapping's key in its column rows, with ", "
};

const XapKeyTexts& KeyTextsOf(XapRepository repository);

inline CString DecimalText(std::int64_t value)
{
    return std::to_wstring(value);
}

// Every single quote of the text doubled: for texts that the reader gives
// as they stand (attribute values) where they enter a quoted SQL literal.
CString DoubledQuotes(std::wstring_view text);
// Every doubled single quote made single again: element texts as written.
CString SingleQuotes(std::wstring_view text);

// The UI property document of a properties element: {"uiConfigFields":
// [{"name": ..., "value": ...}, ...]}, one field per child, written compactly.
CString UiPropertiesJson(const CXMLTag* properties);
// The value of one UI field from its text: a whole number (digits only, or
// nothing), a number with a fraction (digits and one "."), or else the text
// trimmed and without its enclosing double quotes; as JSON.
CString UiFieldValueJson(const CString& text);

struct XapTableState {
    std::int32_t object = 0;
    std::int32_t type = 0;
    XapRepository repository = XapRepository::SqlServer;
    CXMLTag* element = nullptr;
    CString headerTable;
    CString headerPrefix;
    CString columnTable;
    CString columnPrefix;

    CString name;       // trimmed; valid names hold no quote
    CString shortName;  // trimmed
    std::int32_t targetType = 0;
    CString targetDatabase;
    bool moreThanOneSet = false;
    std::vector<XapColumnMapping> mappings;

    // Child texts and what follows from them.
    CString description;
    CString schema;
    CString displayName;
    CString docs[5];  // doc 1, 3, 4, 5 and 8
    CString targetToken;
    std::int32_t templateIndex = 0;
    CString tableSpace;
    CString typeIndicator;
    bool predefined = false;
    bool typeIsView = false;
    CString ddl;
    CString distribution;  // the "type" of "distribution_method", empty without one
    bool hasDistribution = false;
    std::vector<CString> distributionKeys;
    std::vector<CString> organizingKeys;

    // The single source set.
    CString sourceSchema;
    CString sourceLocation;
    CString parserSettingsId;
    CString referencedConnection;
    CString fromClause;
    CString whereClause;

    // Filled by the column step.
    XapNameSet sourceTables;
    CString sourceColumns;
    bool dateDimensionKey = false;
    CString columnRows;
    CString columnPropertyRows;

    // Load tables.
    std::int32_t connection = 0;  // the connection's key, 0 without one
    CString connectKey;
    CString loadTypeToken;
    CString scriptConnection;
    CString fileName;
    CString filePath;
    CString delimiter;
    CString headerLine;
    CString fileParsed;
    CString fromTable;

    bool IsView() const { return type == 12 || type == 18; }
    bool IsLoad() const { return type == 8; }
    bool IsStage() const { return type == 7; }
    const XapKeyTexts& Keys() const { return KeyTextsOf(repository); }
};

}  // namespace Orvalin::Deployment

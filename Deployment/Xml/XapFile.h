#pragma once
// The XML application file: one deployment application exported as XML. It
// hands the deployment engine what a file-set application carries in its
// files: the header values, the application objects, the connection and
// target lines of the connection file and the statement text of every
// object ("_VQ&SQL_ " statements and "_VQ&CONNECTION_" records). It never
// touches a database: everything it gives is text for the engine to parse
// and run.
//
// Failures are a false result or an empty text, with the reason in the
// error text (ErrorText()).
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "CommonLib/CString.h"
#include "Deployment/Xml/XMLFile.h"
#include "Deployment/Xml/XapDictionary.h"

namespace Orvalin {
class MetaNameContainer;
}  // namespace Orvalin

namespace Orvalin::Dao {
class IDatabaseTypeAttributesTable;
}  // namespace Orvalin::Dao

namespace Orvalin::Deployment {

// The header of an application, as the header tags of the file give it.
// Fields the header tags do not fill are left as the caller set them.
struct XapHeader {
    std::uint32_t Number = 0;  // not filled here
    CString Identifier;        // content_identifier
    CString Name;              // content_name
    CString Version;           // content_version
    CString Description;       // description
    CString MetaVersion;       // meta_version
    CString Comments;          // not filled here
    CString Database;          // not filled here
    CString ProductVersion;    // KEL_version
    CString Spare;             // not filled here
    CString XmlVersion;        // xml_version
    CString MetaFullVersion;   // meta_full_version
};

// Texts ordered by their UTF-16 code units, letter case counting.
struct XapLessWithCase {
    bool operator()(const CString& a, const CString& b) const;
};
// Names ordered in any letter case (Unicode simple upper case).
struct XapLessIgnoringCase {
    bool operator()(const CString& a, const CString& b) const;
};
// Distinct names, compared and ordered in any letter case.
using XapNameSet = std::set<CString, XapLessIgnoringCase>;

// One column mapping of a table.
struct XapColumnMapping {
    CString SetName;
    CString ColumnName;
    CString SourceTable;
    CString SourceColumn;
    CString ChangeExpression;
    CString ApplyOn;  // "A" after, "D" otherwise, empty without apply_on
    bool operator==(const XapColumnMapping&) const = default;
};

// One source of a data vault hash key column.
struct XapHashKeyColumn {
    CString ColumnName;
    bool PrimaryKey = false;
    CString SourceColumn;
    CString Kind;  // "#" a hashed column, "m" a multi-active key column, "s" a sort column
    bool operator==(const XapHashKeyColumn&) const = default;
};

struct XapHashKeyTable {
    CString TableName;
    std::vector<XapHashKeyColumn> Columns;
    bool operator==(const XapHashKeyTable&) const = default;
};

struct XapJoinTarget {
    bool ArtificialKey = false;
    CString ReferencedTable;
    CString ReferencedColumn;
    bool operator==(const XapJoinTarget&) const = default;
};

struct XapJoinConstraintKey {
    CString ReferencedTable;
    CString ForeignKeyTable;
    CString ConstraintName;
    // By referenced table, foreign-key table, constraint name; case counts.
    bool operator<(const XapJoinConstraintKey& other) const;
    bool operator==(const XapJoinConstraintKey&) const = default;
};

// The tablespaces of one object type of the repository.
struct XapObjectTypeSpace {
    std::int32_t ObjectType = 0;
    CString TableSpace;
    CString IndexSpace;
};

// Foreign-key table -> foreign-key column -> what it references.
using XapJoinColumns = std::map<CString, std::map<CString, XapJoinTarget, XapLessWithCase>, XapLessWithCase>;
// Join constraint -> referenced column -> foreign-key column.
using XapJoinConstraints = std::map<XapJoinConstraintKey, std::map<CString, CString, XapLessWithCase>>;
// Group name -> member texts in document order.
using XapGroups = std::map<CString, std::vector<CString>, XapLessWithCase>;
// Column name (as its rows write it) -> (key type letter, artificial-key flag).
using XapKeyColumns = std::map<CString, std::pair<CString, bool>, XapLessWithCase>;

// What the conversion of one table gathers before its rows are written.
struct XapTableState;

class CXapFile : public CXMLFile {
public:
    // Most connections, targets and objects an application may hold: loading
    // stops when a count reaches these.
    static constexpr std::int32_t ConnectionLimit = 9'999;
    // The longest name of a table, index, connection or target: the width of
    // the repository's name columns. A longer one ends the load at once,
    // before anything copies it.
    static constexpr std::size_t ObjectNameWidth = 64;
    // The width of the repository's short name columns: a longer short name
    // of a table or a source set ends the load.
    static constexpr std::size_t ShortNameWidth = 22;
    static constexpr std::int32_t TargetLimit = 9'999;
    static constexpr std::int32_t ObjectLimit = 99'999;

    explicit CXapFile(std::shared_ptr<Dao::IDatabaseTypeAttributesTable> databaseTypeAttributes);
    ~CXapFile() override;

    std::wstring_view GetRuntimeClassName() const override { return L"CXapFile"; }

    // What the deployment engine sets before loading.
    void SetRepositoryKind(bool isOracle, bool isSqlServer, bool isDb2, bool isTeradata);
    void SetMetaSchema(const CString& schema) { m_metaSchema = schema; }
    void SetObjectTypeSpaces(std::vector<XapObjectTypeSpace> spaces) { m_objectTypeSpaces = std::move(spaces); }
    void SetDssColumns(std::shared_ptr<MetaNameContainer> dssColumns) { m_dssColumns = std::move(dssColumns); }

    // Fills the header from the header tags found in the file's first 8,192
    // bytes; false with the error text when the file cannot be read or a
    // required tag is missing. std::runtime_error "The file system item
    // <path> is not a file" for anything but a regular file;
    // TextConversionError, naming the file and the line, when those bytes
    // hold a lone surrogate.
    bool LoadFile(XapHeader& header);
    // Reads and parses the whole file, then collects and checks its objects.
    bool LoadApplication();

    // "type;key;name" of each object, in generation order; empty after the last.
    CString GetFirstObjectLine();
    CString GetNextObjectLine();
    // The lines of the application's connection file.
    CString GetFirstConnectionLine();
    CString GetNextConnectionLine();
    CString GetFirstTargetLine();
    CString GetNextTargetLine();
    // The statement text of each object, in generation order; empty after the last.
    CString GetFirstLine();
    CString GetNextLine();
    bool ResetLines();

    // The error text for a code and its texts; returns a copy of it.
    CString SetErrorText(std::int32_t code, const CString& a = {}, const CString& b = {}, const CString& c = {});

    // --------------------------------------------- Connections and targets

    // The connection record of a connection object and, for a configured
    // connection, its attribute statements; empty when it has no element.
    CString MakeConnectionStatements(std::int32_t object);
    CString MakeConnectionAttributeStatements(const CString& letter, const CString& name);
    CString MakeConnectionLine(std::uint32_t key, const CString& elementName, const CString& connectionName);
    // One target line, numbered with the current target-line position.
    CString MakeTargetLine(const CXMLTag* target);
    // The database type code of a table's target, with its database and schema.
    std::int32_t ResolveTargetLocation(const CXMLTag* table, CString& database, CString& schema);

    // ---------------------------- Source mappings, joins, types and names

    void CollectColumnMappings(const CXMLTag* table, bool& moreThanOneSet, std::vector<XapColumnMapping>& mappings);
    bool FindSourceDatabaseAndSchema(const CXMLTag* table, const CString& name, CString& database, CString& schema);
    CString MakeSourceTableList(const CXMLTag* table, const XapNameSet& names, bool includeDatabase,
                                const CString& open, const CString& close);
    CString GetSourceTableList(const CXMLTag* table, const XapNameSet& names);
    static CString JoinWithCommas(const XapNameSet& texts);
    CString FindSourceColumnForTable(CXMLTag* element, const CString& sourceTable);
    CString FindSourceTableOfColumn(const CString& tableName, const CString& columnName);
    bool GetTableType(CXMLTag* table, std::int32_t& type);
    bool GetTableSubtypeCode(const CXMLTag* table, CString& code);
    bool GetTableTypeByName(const CString& name, std::int32_t& type);
    bool FindTableTypeDefinition(const CString& name, const CString& parent, CString& internalName, CString& code,
                                 CString& subtypeCode);
    bool FindTableTypeByCode(const CString& code, CString& name, CString& parent);
    std::vector<XapHashKeyTable> GetHashKeyColumns();
    std::int32_t CountColumnsWithOtherType(CXMLTag* columns, bool (*test)(const CString&));
    std::int32_t CountPrimaryKeyColumns(CXMLTag* columns);
    bool IsPrimaryKeyColumn(CXMLTag* column);
    static bool IsHubHashKey(const CString& text);
    static bool IsLinkHashKey(const CString& text);
    void CollectJoins();
    void CollectJoinConstraints();
    XapGroups GetGroups();
    static CString BreakLinesBeforeKeyword(const CString& text, const CString& keyword);
    CString IdentityInsertObjObject(bool on) const;
    CString IdentityInsertSourceMappingTab(bool on) const;

    // ------------------------------------------------ Statements of tables

    // The statements of a table or view object, and of an index object. An
    // object number outside the application's objects throws
    // std::invalid_argument.
    CString BuildTableStatements(std::int32_t object);
    CString MakeIndexStatements(std::int32_t object);
    // The key types of the columns of the table converted last.
    const XapKeyColumns& KeyColumns() const { return m_keyColumns; }

    // What was collected, for the engine and the converters.
    std::int32_t ObjectCount() const { return m_objectCount; }
    std::int32_t ConnectionCount() const { return m_connectionCount; }
    std::int32_t TargetCount() const { return m_targetCount; }
    const XapJoinColumns& JoinColumns() const { return m_joinColumns; }
    const XapJoinConstraints& JoinConstraints() const { return m_joinConstraints; }
    const CXapDictionary& Dictionary() const { return *m_dictionary; }

protected:
    // The statement ending of the repository: ";", nothing on Oracle.
    CString StatementTerminator() const;
    std::int32_t RepositoryDatabaseType() const;
    // A long text whose quotes are doubled already (a UI property document)
    // as a literal the repository takes into its long-text column: in
    // pieces where one literal of its RDBMS holds less (Dao::QuoteLongText).
    CString LongTextLiteral(const CString& doubledQuotes) const;

    std::unique_ptr<CXapDictionary> m_dictionary;
    CXMLTag* m_configuration = nullptr;
    CXMLTag* m_storageTargetLocations = nullptr;
    CXMLTag* m_objects = nullptr;
    CXMLTag* m_tables = nullptr;
    CXMLTag* m_joins = nullptr;
    CXMLTag* m_connections = nullptr;
    CXMLTag* m_tableTypes = nullptr;
    std::uint32_t m_keyCounter = 0;
    bool m_nameTooLong = false;
    std::int32_t m_objectLineCursor = 0;
    // Connections, targets and objects are numbered from 1: entry 0 of each
    // list is unused.
    std::int32_t m_connectionCount = 0;
    std::int32_t m_connectionLineCursor = 0;
    std::vector<CString> m_connectionNames;
    std::vector<std::uint32_t> m_connectionKeys;
    std::vector<CXMLTag*> m_connectionElements;
    std::int32_t m_targetCount = 0;
    std::int32_t m_targetLineCursor = 0;
    std::vector<CString> m_targetNames;
    std::vector<CXMLTag*> m_targetElements;
    std::int32_t m_objectCount = 0;
    std::vector<CString> m_objectNames;
    std::vector<std::int32_t> m_generationOrder;
    std::vector<std::int32_t> m_objectTypes;
    std::vector<std::uint32_t> m_objectKeys;
    std::vector<CXMLTag*> m_objectParents;
    std::vector<CXMLTag*> m_objectElements;
    std::int32_t m_lineLimit = 0;
    std::int32_t m_lineCursor = 0;
    CString m_metaSchema;
    bool m_isSqlServer = true;
    bool m_isOracle = false;
    bool m_isTeradata = false;
    bool m_isDb2 = false;
    XapJoinColumns m_joinColumns;
    std::shared_ptr<MetaNameContainer> m_dssColumns;
    std::vector<XapObjectTypeSpace> m_objectTypeSpaces;
    XapJoinConstraints m_joinConstraints;
    // The key types of the columns of the table converted last.
    XapKeyColumns m_keyColumns;
    // Those of every table converted so far, by table element: an index
    // takes the key type of its own table's column, whichever table was
    // converted last.
    std::map<const CXMLTag*, XapKeyColumns> m_keyColumnsByTable;
    std::shared_ptr<Dao::IDatabaseTypeAttributesTable> m_databaseTypeAttributes;

private:
    bool CollectObjects();
    bool CheckStructure();
    bool CollectConnection(CXMLTag* element);
    bool CollectTargets();
    // False, with the error text, for a name longer than ObjectNameWidth
    // once trimmed; the kind ("table") names it in the text.
    bool NameFits(const CXMLAtt* attribute, const wchar_t* kind);
    bool CollectTable(CXMLTag* element);
    bool CollectIndex(CXMLTag* table, CXMLTag* element);
    void AddObject(const CString& name, std::uint32_t key, std::int32_t type, CXMLTag* element, CXMLTag* parent);
    bool CheckObjectTypes();
    bool CheckTableNames();
    // False, with the error text, for a short name longer than
    // ShortNameWidth; `owner` ("the table "x"") names whose it is.
    bool ShortNameFits(const CString& shortName, const CString& owner);
    CString ObjectText(std::int32_t object);
    CString ObjectLine(std::int32_t object) const;
    CString ConnectionLine(std::int32_t connection);
    // The steps of BuildTableStatements (XapTables.cpp, XapColumns.cpp).
    void ReadTableValues(XapTableState& table);
    void ReadLoadValues(XapTableState& table);
    bool BuildColumnRows(XapTableState& table);
    CString HeaderRow(const XapTableState& table) const;
    CString TemplateAttributeRow(const XapTableState& table) const;
    CString ExtendedPropertyRows(XapTableState& table);
    CString SourceMappingRows(const XapTableState& table) const;
    CString TableJoinRows(const XapTableState& table) const;
    // The load-date expression of a load table's target database type.
    CString LoadDateExpression(std::int32_t targetType);
};

}  // namespace Orvalin::Deployment

// The column rows of a table of an XML application, with the column
// property rows of columns that carry UI properties, and the key type of
// every column for the indexes of the table.
#include <charconv>
#include <mutex>
#include <stdexcept>
#include <string>

#include <cpprest/json.h>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/NumberText.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "DaoLib/DataTypeMappings/DatabaseTypeAttributesTable.h"
#include "Deployment/Xml/XapTableState.h"
#include "Deployment/Xml/XapText.h"
#include "Deployment/Xml/XapTree.h"
#include "KelObjectType/MetaNameContainer.h"
#include "MetaAccess/MetaSqlText.h"

namespace Orvalin::Deployment {

namespace {

using XapTree::ChildText;
using XapTree::FirstChild;

constexpr std::int32_t kSqlServerTarget = 2;
constexpr std::int32_t kCustomTarget = 13;
constexpr std::int32_t kHub = 28;
constexpr std::int32_t kLink = 30;

bool IsDigits(std::wstring_view text)
{
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
    }
    return true;
}

bool IsNormalType(std::int32_t type)
{
    return type >= 26 && type <= 32;
}

// The last 1-based position of the name in the list, in any letter case; 0
// when it is not there.
std::int32_t PositionIn(const std::vector<CString>& list, const CString& name)
{
    std::int32_t position = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (EqualsIgnoreUpperCase(list[i], name))
            position = static_cast<std::int32_t>(i + 1);
    }
    return position;
}

// The value of "LoadDateTransformation" for the custom database type, kept
// for the rest of the process once a value has been read.
struct LoadDateCache {
    std::mutex mutex;
    CString value;
};

LoadDateCache& TheLoadDateCache()
{
    static LoadDateCache cache;
    return cache;
}

web::json::value UiFieldValue(const CString& text)
{
    if (text.empty() || IsDigits(text))
        return web::json::value::number(LeadingDecimal(text));
    const std::size_t dot = text.find(L'.');
    if (dot != CString::npos && text.find(L'.', dot + 1) == CString::npos && text.size() > 1 &&
        IsDigits(std::wstring_view(text).substr(0, dot)) && IsDigits(std::wstring_view(text).substr(dot + 1))) {
        const std::string narrow(text.begin(), text.end());
        double number = 0;
        std::from_chars(narrow.data(), narrow.data() + narrow.size(), number);
        return web::json::value::number(number);
    }
    CString trimmed = TrimWhiteSpace(text);
    const std::size_t first = trimmed.find_first_not_of(L'"');
    trimmed = first == CString::npos ? CString() : trimmed.substr(first, trimmed.find_last_not_of(L'"') - first + 1);
    return web::json::value::string(Utf16ToUtf8Lossy(trimmed));
}

}  // namespace

CString UiFieldValueJson(const CString& text)
{
    return Utf8ToUtf16(UiFieldValue(text).serialize());
}

CString UiPropertiesJson(const CXMLTag* properties)
{
    web::json::value fields = web::json::value::array();
    for (std::size_t i = 0; properties && i < properties->ChildCount(); ++i) {
        const CXMLTag* child = properties->ChildAt(i);
        // The field's name is an attribute value, as written: its quotes are
        // doubled here, like those the reader doubles in the value's text.
        const CString name = child->AttributeCount() > 0 ? DoubledQuotes(child->AttributeAt(0)->Value()) : CString();
        web::json::value field = web::json::value::object(true);
        field["name"] = web::json::value::string(Utf16ToUtf8Lossy(name));
        field["value"] = UiFieldValue(child->Value());
        fields[i] = std::move(field);
    }
    web::json::value document = web::json::value::object(true);
    document["uiConfigFields"] = std::move(fields);
    return Utf8ToUtf16(document.serialize());
}

CString CXapFile::LoadDateExpression(std::int32_t targetType)
{
    if (targetType == kCustomTarget) {
        LoadDateCache& cache = TheLoadDateCache();
        std::lock_guard lock(cache.mutex);
        if (!cache.value.empty())
            return cache.value;
        if (!m_databaseTypeAttributes)
            throw std::runtime_error("Precondition failed at Deployment/Xml/XapColumns.cpp:" +
                                     std::to_string(__LINE__));
        const auto rows = m_databaseTypeAttributes->GetOne(L"LoadDateTransformation", 1, kCustomTarget);
        if (!rows->WasEmpty())
            cache.value = Rdbms::ToWString(rows->Current().dta_value);
        if (!cache.value.empty())
            return cache.value;
    }
    // A target without a database type of its own gets the expression of
    // "every other type", not that of the repository.
    return SqlFunctionPlaceholders(L"%VQNOW%", targetType < 0 ? 1 : targetType);
}

bool CXapFile::BuildColumnRows(XapTableState& table)
{
    CXMLTag* columns = FirstChild(table.element, L"columns");
    if (!columns)
        return true;

    std::int32_t tableType = 0;
    const bool typed = GetTableType(table.element, tableType);
    const auto joinEntry = m_joinColumns.find(table.name);
    const auto* joins = joinEntry == m_joinColumns.end() ? nullptr : &joinEntry->second;
    const bool singleSet = !table.moreThanOneSet;
    const CString typesName = m_dictionary->GetTagName(XapTag::AssignedColumnTypes);
    const CString typeName = m_dictionary->GetTagName(XapTag::AssignedColumnType);
    std::int32_t historyTable = -1;  // whether the table's subtype code starts with "H"; -1 not asked yet

    CString keyExpression;
    switch (table.repository) {
        case XapRepository::SqlServer:
            keyExpression = L"IDENT_CURRENT('vq_obj_object')";
            break;
        case XapRepository::Db2:
            keyExpression = L"_VQ&OBJKEY_CURRENT_";
            break;
        case XapRepository::Teradata:
            keyExpression = L"_VQ&OBJKEY_CURRENT_, NULL";
            break;
        case XapRepository::Oracle:
            keyExpression = L"vq_obj_object_seq.currval, " + table.columnTable + L"_seq.nextval";
            break;
    }
    const bool listsColumnKey =
        table.repository == XapRepository::Teradata || table.repository == XapRepository::Oracle;

    std::int32_t order = 0;
    for (std::size_t c = 0; c < columns->ChildCount(); ++c) {
        CXMLTag* column = columns->ChildAt(c);
        const CXMLAtt* first = column->AttributeCount() > 0 ? column->AttributeAt(0) : nullptr;
        if (!first || first->Name() != L"name") {
            SetErrorText(2, table.name, first ? first->Name() : CString(), first ? first->Value() : CString());
            return false;
        }
        const CString rawName = TrimWhiteSpace(first->Value());
        if (rawName.empty()) {
            SetErrorText(7, L"column", rawName);
            return false;
        }
        // The name as its rows write it; element texts that name the column
        // (joins, indexes, source columns) come doubled from the reader too.
        const CString name = DoubledQuotes(rawName);
        order += 10;

        const bool primaryKey = IsPrimaryKeyColumn(column);
        const bool autoIncrement = ChildText(column, L"auto_inc") == L"true";
        const CString nulls = ChildText(column, L"nullable") == L"true" ? L"Y" : L"N";
        CString displayName = ChildText(column, L"display_name");
        if (displayName.empty())
            displayName = DoubledQuotes(ReplaceAll(rawName, L"_", L" "));

        CString dataType;
        CString charset;
        if (const CXMLTag* type = FirstChild(column, L"data_type")) {
            if (const CXMLAtt* typeAttribute = XapTree::LastAttribute(type, L"name"))
                dataType = DoubledQuotes(typeAttribute->Value());
            if (const CXMLTag* typeNameChild = FirstChild(type, L"data_type_name"))
                dataType = typeNameChild->Value();
            const CString size = ChildText(type, L"size");
            const CString scale = ChildText(type, L"scale");
            charset = ChildText(type, L"charset");
            if (autoIncrement && table.targetType == kSqlServerTarget)
                dataType += L" identity(0,1)";
            else if (autoIncrement)
                ;  // the bare type: the target makes the values
            else if (!size.empty() && scale.empty())
                dataType = FormatText(L"%s(%s)", {dataType, size});
            else if (!size.empty())
                dataType = FormatText(L"%s(%s,%s)", {dataType, size, scale});
            else if (!scale.empty())
                dataType = FormatText(L"%s(%s)", {dataType, scale});
            dataType = ToAsciiLower(dataType);
        }
        const bool numeric = IsNumericDataType(dataType);
        const bool dss = m_dssColumns && m_dssColumns->ContainsName(rawName);
        CString attributeFlag = numeric ? L"N" : L"Y";
        if (dss)
            attributeFlag = m_dssColumns->ObjectHasName(L"dss_version", rawName) ? L"N" : L"Y";
        CString attributes;
        if (!charset.empty())
            AppendTextProperty(attributes, L"CSET", charset, 4);

        CString docs[5];
        static constexpr std::wstring_view kSubjects[] = {L"Purpose", L"Data grain", L"Query examples", L"Usage tips",
                                                          L"Observations"};
        if (const CXMLTag* documentation = FirstChild(column, L"documentation")) {
            for (std::size_t i = 0; i < documentation->ChildCount(); ++i) {
                const CXMLTag* subject = documentation->ChildAt(i);
                const CXMLAtt* subjectName = XapTree::FirstAttribute(subject, L"name");
                if (subject->Name() != L"subject" || !subjectName)
                    continue;
                for (std::size_t d = 0; d < std::size(kSubjects); ++d) {
                    if (subjectName->Value() == kSubjects[d])
                        docs[d] = subject->Value();
                }
            }
        }

        // Key types.
        CString keyType;
        CString businessKey;
        CString artificialKey;
        bool loadDate = false;
        if (const CXMLTag* types = FirstChild(column, typesName)) {
            for (std::size_t i = 0; i < types->ChildCount(); ++i) {
                const CXMLTag* assigned = types->ChildAt(i);
                const CString& text = assigned->Value();
                if (assigned->Name() == typeName) {
                    if (text == L"Surrogate key") {
                        keyType = L"0";
                        artificialKey = L"Y";
                    } else if (text == L"Business key") {
                        keyType = L"A";
                        businessKey = L"0";
                    } else if (text == L"Changing attribute") {
                        if (historyTable < 0) {
                            historyTable = 0;
                            for (std::int32_t o = 1; o <= m_objectCount; ++o) {
                                if (!EqualsIgnoreUpperCase(m_objectNames[static_cast<std::size_t>(o)], table.name))
                                    continue;
                                CString code;
                                if (GetTableSubtypeCode(m_objectElements[static_cast<std::size_t>(o)], code) &&
                                    code.starts_with(L'H'))
                                    historyTable = 1;
                                break;
                            }
                        }
                        keyType = historyTable == 1 ? L"7" : L"3";
                    } else if (IsHubHashKey(text) || IsLinkHashKey(text)) {
                        const bool hub = IsHubHashKey(text);
                        keyType = hub ? L"h" : L"l";
                        if (typed && tableType == (hub ? kHub : kLink) &&
                            ((primaryKey && CountPrimaryKeyColumns(columns) == 1) ||
                             CountColumnsWithOtherType(columns,
                                                       hub ? &CXapFile::IsHubHashKey : &CXapFile::IsLinkHashKey) == 1))
                            artificialKey = L"Y";
                    } else if (EqualsIgnoreAsciiCase(text, L"Change Hash Key")) {
                        keyType = L"c";
                    } else if (EqualsIgnoreAsciiCase(text, L"Multi-Active Satellite Natural Key")) {
                        keyType = L"m";
                    } else if (EqualsIgnoreAsciiCase(text, L"Multi-Active Satellite Sequence Key")) {
                        keyType = L"s";
                    } else if (EqualsIgnoreAsciiCase(text, L"dss_load_date")) {
                        loadDate = true;
                    }
                }
                m_keyColumns[name] = {keyType, artificialKey == L"Y" || artificialKey == L"y"};
            }
        }
        const XapJoinTarget* foreignKey = nullptr;
        if (joins) {
            const auto found = joins->find(name);
            foreignKey = found == joins->end() ? nullptr : &found->second;
        }
        const bool artificialJoin = foreignKey && foreignKey->ArtificialKey;
        if (keyType.empty()) {
            if (dss && (m_dssColumns->ObjectHasName(L"dss_source_system_key", rawName) ||
                        m_dssColumns->ObjectHasName(L"dss_current_flag", rawName) ||
                        m_dssColumns->ObjectHasName(L"dss_version", rawName)))
                keyType = L"1";
            else if ((table.type == 5 || table.type == 2 || table.type == 9) && artificialJoin)
                keyType = L"2";
            else if (table.type == 12 && foreignKey)
                keyType = L"0";
        }
        const CString eulFlag = artificialKey == L"Y" || dss ? L"N" : L"Y";

        // Where the column's values come from.
        CString sourceTable;
        CString sourceColumn;
        CString transformation;
        CString transformationKind;
        for (const XapColumnMapping& mapping : table.mappings) {
            if (!EqualsIgnoreUpperCase(mapping.ColumnName, rawName))
                continue;
            if (!singleSet) {
                sourceTable.clear();
                sourceColumn.clear();
                transformation.clear();
                transformationKind.clear();
                continue;
            }
            sourceTable = mapping.SourceTable;
            sourceColumn = mapping.SourceColumn;
            transformation = mapping.ChangeExpression;
            transformationKind = mapping.ApplyOn.empty() ? CString(L"D") : mapping.ApplyOn;
            if (!sourceTable.empty())
                table.sourceTables.insert(sourceTable);
            if (!sourceColumn.empty()) {
                if (!table.sourceColumns.empty())
                    table.sourceColumns += L", ";
                table.sourceColumns += sourceColumn;
            }
        }
        if (singleSet && primaryKey && !sourceTable.empty() && !sourceColumn.empty())
            table.dateDimensionKey =
                EqualsIgnoreUpperCase(sourceTable, L"dim_date") && EqualsIgnoreUpperCase(sourceColumn, L"dim_date_key");
        if (dss && !table.IsView()) {
            sourceTable.clear();
            sourceColumn = name;
        }

        CString joinCondition;
        if (singleSet && joins) {
            if ((table.type == 2 || table.type == 5) && artificialJoin) {
                sourceTable = foreignKey->ReferencedTable;
                sourceColumn = foreignKey->ReferencedColumn;
                for (const auto& [otherName, other] : *joins) {
                    if (!EqualsIgnoreUpperCase(otherName, name) &&
                        EqualsIgnoreUpperCase(other.ReferencedTable, foreignKey->ReferencedTable) &&
                        !other.ArtificialKey) {
                        joinCondition = FormatText(
                            L"%s.%s=%s.%s", {table.name, otherName, other.ReferencedTable, other.ReferencedColumn});
                        break;
                    }
                }
            } else if ((table.type == 6 || IsNormalType(table.type)) && artificialJoin) {
                sourceTable = foreignKey->ReferencedTable;
                sourceColumn = foreignKey->ReferencedColumn;
            } else if (table.IsStage()) {
                for (const auto& [foreignKeyName, target] : *joins) {
                    if (EqualsIgnoreUpperCase(FindSourceColumnForTable(columns, target.ReferencedTable), name)) {
                        joinCondition = FormatText(L"%s.%s=%s.%s", {table.name, foreignKeyName, target.ReferencedTable,
                                                                    target.ReferencedColumn});
                        break;
                    }
                }
            }
        }
        const CString sourceStrategy = joinCondition.empty() ? ChildText(column, L"comments") : joinCondition;

        CString joinFlag;
        CString preJoinSource;
        if ((table.type == 2 || table.type == 5 || table.type == 6 || IsNormalType(table.type)) && artificialJoin) {
            joinFlag = L"Y";
            preJoinSource = FindSourceTableOfColumn(table.name, rawName);
            if (preJoinSource.empty())
                preJoinSource = table.name;
        } else if (table.IsStage() && !joinCondition.empty()) {
            joinFlag = L"Y";
            preJoinSource = table.name;
        }

        // UI properties.
        if (const CXMLTag* properties = FirstChild(column, L"uiConfigColumnProperties");
            properties && properties->HasChildren()) {
            table.columnPropertyRows +=
                L"_VQ&SQL_ _VQ_COL_TABLE_NAME_" + table.columnTable +
                ReplaceAll(
                    L"_COL_TABLE_NAME_END_ _VQ_COL_COLUMN_NAME_XX_col_name_COL_COLUMN_NAME_END_ "
                    L" _VQ_COL_KEY_NAME_XX_col_key_COL_KEY_NAME_END_ "
                    L"_VQ_COL_OBJKEY_NAME_XX_obj_key_COL_OBJKEY_NAME_END_ ",
                    L"XX_", table.columnPrefix) +
                L"_VQ_OBJECT_NAME_" + table.name +
                L"_OBJECT_NAME_END_ insert into _VQ&DATABASE_vq_column_attributes ("
                L"ca_obj_key, ca_col_key, ca_att_type, ca_att_values_json) values (" +
                table.Keys().currentObjectKey + L", " + L"_VQ_COLUMN_KEY_" + name +
                L"_VQ_COLUMN_KEY_END_, 'ColumnProperties', " + LongTextLiteral(UiPropertiesJson(properties)) + L")" +
                StatementTerminator() + L"\r\n";
        }

        // The row.
        const std::int32_t distributionPosition = PositionIn(table.distributionKeys, name);
        const std::int32_t organizingPosition = PositionIn(table.organizingKeys, name);
        CString list = L"_VQ&SQL_ insert into _VQ&DATABASE_" + table.columnTable + L" (XX_obj_key";
        if (listsColumnKey)
            list += L", XX_col_key";
        list +=
            L", XX_col_name, XX_display_name, XX_data_type, XX_nulls_flag, XX_numeric_flag, XX_additive_flag"
            L", XX_format, XX_src_table, XX_src_column, XX_src_strategy, XX_order, XX_attribute_flag"
            L", XX_doc_1, XX_doc_2, XX_doc_3, XX_doc_4, XX_doc_5, XX_doc_8, XX_default_value, XX_attributes";
        if (table.IsStage())
            list += L", XX_key_type, XX_business_key_ind";
        else if (!table.IsLoad())
            list += L", XX_key_type, XX_business_key_ind, XX_artificial_key_ind";
        if (table.type == 5 || table.type == 6 || table.type == 12)
            list += L", XX_eul_flag";
        if (distributionPosition > 0)
            list += L", XX_primary_index_ind";
        if (organizingPosition > 0)
            list += L", XX_ind_1";
        list += L", XX_transform_type, XX_transform_model, XX_transform_code";
        if (!table.IsLoad())
            list += L", XX_join_flag, XX_pre_join_source";

        CString row = ReplaceAll(list, L"XX_", table.columnPrefix) + L") values (" + keyExpression;
        row += FormatText(L", '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', %d, '%s'",
                          {name, displayName, dataType, nulls, numeric ? L"Y" : L"N", numeric ? L"Y" : L"N", L"",
                           sourceTable, sourceColumn, sourceStrategy, DecimalText(order), attributeFlag});
        row += FormatText(
            L", '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s'",
            {docs[0], L"", docs[1], docs[2], docs[3], docs[4], ChildText(column, L"default_value"), attributes});
        if (table.IsStage())
            row += FormatText(L", '%s', '%s'", {keyType, businessKey});
        else if (!table.IsLoad())
            row += FormatText(L", '%s', '%s', '%s'", {keyType, businessKey, artificialKey});
        if (table.type == 5 || table.type == 6 || table.type == 12)
            row += FormatText(L", '%s'", {eulFlag});
        if (distributionPosition > 0)
            row += FormatText(L" ,'%d'", {DecimalText(distributionPosition)});
        if (organizingPosition > 0)
            row += FormatText(L" ,'%d'", {DecimalText(organizingPosition)});
        if (!transformation.empty()) {
            row += FormatText(L", '%s', '%s', '%s'", {transformationKind, transformation, transformation});
        } else if (table.IsLoad() && loadDate) {
            // The repository's expression is SQL as written: into the
            // literal it goes with its quotes doubled.
            const CString expression = DoubledQuotes(LoadDateExpression(table.targetType));
            row += FormatText(L", 'A', '%s', '%s'", {expression, expression});
        } else {
            row += L", '', '', ''";
        }
        if (!table.IsLoad())
            row += FormatText(L", '%s', '%s'", {joinFlag, preJoinSource});
        table.columnRows += row + L");\r\n";
    }
    return true;
}

}  // namespace Orvalin::Deployment

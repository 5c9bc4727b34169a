#pragma once
// Generation specifications: the build-option text of a routine owner (an
// object, or a source mapping: object type 69) for its update routine and
// for its custom routine. A repository text column holds 4000 characters, so
// a longer text is stored as "EXTENDED~" and its first 3991 characters in the
// main column, the rest in two extension columns of the owner's attribute
// row; every reader and writer of these texts keeps to that format.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "CommonLib/Enumerations.h"
#include "DaoLib/Common/RdbmsClass.h"

namespace Orvalin::Rdbms {
class IStatement;
}

namespace Orvalin::Dao {

class IObjGenSpecTable {
public:
    virtual ~IObjGenSpecTable() = default;
    // Empty when there is none. The operation type is UpdateRoutine or
    // CustomRoutine; any other fails with std::runtime_error "invalid
    // operation type" before a statement is sent.
    virtual std::wstring GetGenSpec(std::int32_t objectType, std::int32_t ownerKey, OperationType operationType) = 0;
    virtual void SetGenSpec(std::int32_t objectType, std::int32_t ownerKey, OperationType operationType,
                            const std::wstring& genSpec) = 0;
};

// A view's text ends its specification at "~ENDGEN~;". Without the marker the
// text counts as no specification, except on Teradata, whose class keeps it
// whole.
class ObjGenSpecTable : public IObjGenSpecTable {
public:
    ObjGenSpecTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                    std::shared_ptr<Rdbms::IStatement> statement);

    std::wstring GetGenSpec(std::int32_t objectType, std::int32_t ownerKey, OperationType operationType) override;
    void SetGenSpec(std::int32_t objectType, std::int32_t ownerKey, OperationType operationType,
                    const std::wstring& genSpec) override;

protected:
    virtual DaoClassVariant Variant() const { return DaoClassVariant::Base; }

private:
    void DiscardUnmarkedViewGenSpec(std::wstring& genSpec) const;

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using ObjGenSpecTableTeradata = RdbmsClass<ObjGenSpecTable, DaoClassVariant::Teradata>;

}  // namespace Orvalin::Dao

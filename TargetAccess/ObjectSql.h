#pragma once
// The values of an object's record as the statements for its target take
// them, each through the table of target fields (TakeTargetFieldSql): a
// value the table refuses raises TargetValueRefused, naming the object and
// the field, and no statement holding it is built. The reads checked these
// values with their rows' own words already; one refused here reached the
// record some other way. TargetOperations answers the refusal as the
// operation's failure (TargetOperations::Refused).
#include <string_view>
#include <utility>

#include "CommonLib/CString.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TargetSql.h"
#include "MetaAccess/VqlRecords.h"

namespace Orvalin::TargetAccess {

class ObjectSql {
public:
    explicit ObjectSql(const structVqlObject& object)
        : ObjectSql(object.dbType, L"The object " + object.name, object.terminator)
    {}
    ObjectSql(int databaseType, CString subject, CString terminator = {})
        : m_rdbms(static_cast<RdbmsType>(databaseType)),
          m_subject(std::move(subject)),
          m_terminator(std::move(terminator))
    {}

    RdbmsType Rdbms() const { return m_rdbms; }
    const CString& Subject() const { return m_subject; }

    // The field's value.
    TargetSql operator()(TargetField field, std::wstring_view text,
                         TargetNameQuoting quoting = TargetNameQuoting::AsItStands) const
    {
        return TakeTargetFieldSql(m_rdbms, field, m_subject, text, quoting);
    }
    // One of the record's names the program qualified.
    TargetSql Qualified(std::wstring_view name) const { return (*this)(TargetField::QualifiedName, name); }
    // A name as its target's catalogue holds it, as the target's literal.
    TargetSql Catalogued(TargetField field, std::wstring_view name) const
    {
        return TakeTargetCatalogNameSql(m_rdbms, field, m_subject, name);
    }
    // A part of a statement as the target's literal.
    TargetSql Literal(const TargetSql& part) const { return TargetLiteralOf(m_rdbms, part); }
    // The statement terminator of the record: the program's own, ";" or
    // none.
    TargetSql Terminator() const
    {
        if (m_terminator.empty())
            return {};
        if (m_terminator == L";")
            return TargetSql(L";");
        throw TargetValueRefused(m_subject + L" is not sent to its target: its statement terminator, \"" +
                                 m_terminator + L"\", is none of the program's.");
    }

private:
    RdbmsType m_rdbms;
    CString m_subject;
    CString m_terminator;
};

// A Teradata column's case clause, of the program's own words
// (CaseSpecificText); none for any other text.
inline TargetSql CaseSpecificSql(const CString& text)
{
    for (const ProgramSql clause : {ProgramSql(L"CASESPECIFIC"), ProgramSql(L"NOT CASESPECIFIC"),
                                    ProgramSql(L"UPPERCASE CASESPECIFIC"), ProgramSql(L"UPPERCASE NOT CASESPECIFIC")})
        if (text == clause.Text())
            return TargetSql(clause);
    return {};
}

}  // namespace Orvalin::TargetAccess

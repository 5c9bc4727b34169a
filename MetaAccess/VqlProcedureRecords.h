#pragma once
// The procedure record of the metadata access layer: one procedure header
// with what a deployment needs of its target, filled by
// CVqlMetaCom::GetProcedureInfo. Also the tests of a procedure type text and
// how a code text is cut into the numbered lines the repository stores
// (vq_pro_line, vq_scr_line, vq_tem_line).
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "CommonLib/CString.h"

namespace Orvalin {

struct structVqlProcedure {
    bool flag = false;   // not used by the reads here
    int procKey = 0;     // ph_obj_key; below 1: look the procedure up by name
    int connectKey = 0;  // the connection it runs on
    int targetKey = 0;   // 0 when it has no target
    CString terminator;  // the repository's statement terminator
    int connectionDbType = 0;
    int dbType = 0;  // the database type its names are built for
    int templateKey = 0;
    CString procType;  // one letter: B, T, F, M or P
    CString lockInd;
    bool useProcedureConnection = false;  // its attribute row holds "Y" in ta_ind_1
    CString name;
    CString database;
    CString schema;
    CString purpose;
    CString author;
    CString status;
    CString created;
    CString updated;
    CString compiled;
    CString userName;     // empty, "Unknown User" or the user who last changed it
    CString changeState;  // "Modified" or "Generated"
    CString doc3;
    CString arguments;  // the argument text of its drop on some targets
    std::vector<std::pair<CString, CString>> parameterPairs;
    CString qualifiedName;
    CString secondQualifiedName;
    CString extraText1;
    CString extraText2;
    CString extraText3;

    bool operator==(const structVqlProcedure&) const = default;
};

// True when the text is not empty and its first letter (upper case only) is
// the procedure type Block ("B"), Teradata BTEQ ("T"), Function ("F") or
// Procedure ("P").
bool IsBlockProcedureType(const CString& procedureType);
bool IsBteqProcedureType(const CString& procedureType);
bool IsFunctionProcedureType(const CString& procedureType);
bool IsStoredProcedureType(const CString& procedureType);

// The lines a code text is stored as: each part up to and including a line
// feed (a carriage return before it kept), then the rest trimmed of white
// space at both ends when anything is left.
std::vector<CString> StoredCodeLines(const CString& code);
// The same lines as views into the code, which must outlive them: a
// procedure of many lines is stored without a second copy of its text.
std::vector<std::wstring_view> StoredCodeLineViews(std::wstring_view code);

// A stored line as it is read back: a line feed added when a non-empty line
// lacks one, every carriage return removed, every line feed made CR LF.
CString NormalisedCodeLine(CString line);

}  // namespace Orvalin

#pragma once
// The lookups of the metadata access layer that want one value: a select run
// on a statement slot of its own, its first row fetched into the bound
// columns, the slot given back.
#include "CommonLib/CString.h"

namespace Orvalin {

class CVqlMetaCom;
class MetaBoundColumns;

enum class MetaFirstRow { NoSlot, Failed, NoRow, Read };

// With a failure message, a failed execute is reported through
// ReportOdbcError with all its flags set (the driver's diagnostic appended,
// success with information and native error 100 no failures); without one
// it is only answered. A fetch that reads no row is never reported.
MetaFirstRow ReadFirstMetaRow(CVqlMetaCom& meta, const CString& sql, MetaBoundColumns& columns,
                              const CString* failureMessage);

}  // namespace Orvalin

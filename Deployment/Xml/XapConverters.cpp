// The statements of the tables, views and indexes of an XML application
// file. Their converters are not part of this build yet: until they are, an
// application that holds such objects fails when their statements are read,
// with a message that says why, rather than deploying without them.
#include "Deployment/Xml/XapFile.h"

namespace Orvalin::Deployment {

namespace {

constexpr const wchar_t* kNoTableConverter =
    L"The statements of tables, views and indexes of XML applications cannot be made in this build";

}  // namespace

CString CXapFile::BuildTableStatements(std::int32_t)
{
    m_errorText = kNoTableConverter;
    return {};
}

CString CXapFile::MakeIndexStatements(std::int32_t)
{
    m_errorText = kNoTableConverter;
    return {};
}

}  // namespace Orvalin::Deployment

// The one place that makes a request object of the HTTP library. Making one
// compiles the library's inline destructors into the caller, and they refer
// to the library's virtual tables: a program that loads the library on first
// use (KelCli/App/LazyLibraries.sh) cannot link such references, only calls.
// Such a program takes this function from a library of its own that links
// the HTTP library; everything else here only calls the library.
#include "HttpClient/RequestCore.h"

#include "CommonLib/TextConversion.h"

namespace Orvalin::HttpClient::detail {

web::http::http_request NewHttpRequest(const std::wstring& method)
{
    return web::http::http_request(Utf16ToUtf8(method));
}

}  // namespace Orvalin::HttpClient::detail

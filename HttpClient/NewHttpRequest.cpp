// The one place that makes a request or reply object of the HTTP library. Making one
// compiles the library's inline destructors into the caller, and they refer
// to the library's virtual tables: a program that loads the library on first
// use (KelCli/App/LazyLibraries.sh) cannot link such references, only calls.
// Such a program takes this function from a library of its own that links
// the HTTP library (KelHttpRequest); everything else here only calls the
// library. That library holds besides only the request signing
// (RequestSignature.cpp) and the set-up of the library's pool
// (LibraryPool.cpp), so it needs nothing else of ours.
#include <stdexcept>

#include "HttpClient/RequestCore.h"

namespace Orvalin::HttpClient::detail {

web::http::http_request NewHttpRequest(const std::wstring& method)
{
    // A method is a token of ASCII characters.
    std::string narrow;
    narrow.reserve(method.size());
    for (const wchar_t c : method) {
        if (c <= 0 || c > 0x7E)
            throw std::range_error("bad conversion");
        narrow.push_back(static_cast<char>(c));
    }
    return web::http::http_request(narrow);
}

std::string ReplyBodyText(const std::string& contentType, std::vector<std::uint8_t> body)
{
    web::http::http_response reply;
    if (!contentType.empty())
        reply.headers().add("Content-Type", contentType);
    const auto& message = reply._get_impl();
    message->set_instream(Concurrency::streams::bytestream::open_istream(std::move(body)));
    std::string text = message->extract_utf8string(false);
    message->set_instream(Concurrency::streams::istream());
    return text;
}

}  // namespace Orvalin::HttpClient::detail

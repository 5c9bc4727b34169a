// The deployment applications of one folder: the application ID files of
// file-set applications, read whole, and the headers of XML application
// files; and the product's meta version they are compared with.
#include <unistd.h>

#include <cerrno>
#include <cwctype>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "CommonLib/Cancellation.h"
#include "CommonLib/FileAccess.h"
#include "CommonLib/NumberText.h"
#include "CommonLib/TextEncoding.h"
#include "Deployment/ApplicationTextFile.h"
#include "Deployment/DeploymentRegex.h"
#include "Deployment/Xml/XapFile.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/Commands/Deployment/DeploymentAppOperations.h"
#include "KelCli/Install/InstallPaths.h"
#include "KelCli/Progress/ProgressSequence.h"

namespace Orvalin::KelCli {

namespace {

// "major.minor" of a meta version number: v / 1000, ".", v % 1000.
std::wstring ListingMetaVersionText(long long version)
{
    return std::to_wstring(version / 1000) + L"." + std::to_wstring(version % 1000);
}

// The meta version text of a number written in a file: its leading decimal
// (none gives 0), first divided by 1000 when above `reduceAbove`.
std::wstring ListingMetaVersionText(const std::wstring& text, long long reduceAbove)
{
    long long version = LeadingDecimal(text);
    if (version > reduceAbove)
        version /= 1000;
    return ListingMetaVersionText(version);
}

// An application ID file's meta version is reduced above 9999, an XML
// header's above 99999.
constexpr long long IdFileReduction = 9'999;
constexpr long long XmlHeaderReduction = 99'999;

// A path as the listing reports it: UTF-8 names as they are, any other byte
// as the 8-bit text it would be.
std::wstring ListingPathText(const std::filesystem::path& path)
{
    return DecodeEightBitText(path.native());
}

std::wstring LowerCase(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c)));
    return text;
}

bool IsRegularFile(const std::filesystem::path& entry)
{
    std::error_code error;
    return std::filesystem::is_regular_file(entry, error);
}

// A file that cannot be opened, or whose first bytes cannot be read, is named
// as such rather than passed over as no application.
void RequireReadable(const std::filesystem::path& file)
{
    const int fd = OpenRegularFile(file);
    ssize_t got = -1;
    if (fd >= 0) {
        char first[64];
        do {
            got = ::read(fd, first, sizeof first);
        } while (got < 0 && errno == EINTR);
        ::close(fd);
    }
    if (got < 0)
        throw std::runtime_error(PlainFileReadTexts(ListingPathText(file)).Unreadable);
}

}  // namespace

std::wstring ReadProductMetaVersion()
{
    return ReadProductMetaVersion(PathFromText(GetInstallPaths().repositoryVersionFile));
}

std::wstring ReadProductMetaVersion(const std::filesystem::path& file)
{
    const std::string path = file.string();
    RequireExistingFile(ListingPathText(file));
    std::ifstream stream(file);
    if (!stream)
        throw std::runtime_error("Unable to open the file " + path);
    std::string line;
    if (!std::getline(stream, line))
        throw std::runtime_error("Unable to read from the file " + path);
    // A long of the product's own platform: 32 bits.
    return ListingMetaVersionText(ParseLeadingInt32(DecodeEightBitText(line)));
}

std::optional<DeploymentAppListItem> ReadApplicationIdFile(const std::filesystem::path& entry)
{
    if (!IsRegularFile(entry))
        return std::nullopt;
    Deployment::ApplicationTextFile file;
    if (!file.Open(ListingPathText(entry)))
        return std::nullopt;
    DeploymentAppListItem item;
    item.Name = ListingPathText(entry.filename());
    item.PathName = ListingPathText(entry);
    std::wstring metaVersion;
    for (std::wstring* value : {&item.Number, &item.Version, &metaVersion, &item.Description, &item.Comments,
                                &item.Database, &item.KelVersion}) {
        if (!file.ReadString(*value, Deployment::IdentificationLineLength))
            break;
    }
    file.Close();
    item.MetaVersion = ListingMetaVersionText(metaVersion, IdFileReduction);
    return item;
}

std::optional<DeploymentAppListItem> ReadXmlApplicationHeader(const std::wstring& productMetaVersion,
                                                              const std::filesystem::path& entry,
                                                              DeployerDataAccess& dataAccess)
{
    if (!IsRegularFile(entry))
        return std::nullopt;
    auto reader = std::make_unique<Deployment::CXapFile>(dataAccess.GetDatabaseTypeAttributesTable());
    reader->SetFileName(ListingPathText(entry));
    Deployment::XapHeader header;
    if (!reader->LoadFile(header))
        return std::nullopt;
    DeploymentAppListItem item;
    item.Name = ListingPathText(entry.filename());
    item.PathName = ListingPathText(entry);
    item.Number = header.Identifier;
    item.Description = header.Description;
    item.MetaVersion = header.MetaVersion;
    const std::wstring applicationVersion = ListingMetaVersionText(header.MetaVersion, XmlHeaderReduction);
    item.Version =
        applicationVersion == productMetaVersion ? header.XmlVersion : L"Unsupported (" + applicationVersion + L")";
    return item;
}

DeploymentAppListing DeploymentAppOperations::ListAll(IMetadataRepository& repository, const std::wstring& pathName,
                                                      const std::atomic<bool>& cancelFlag, ProgressSequence* progress)
{
    const std::wstring productMetaVersion = ReadProductMetaVersion();
    CancellationCheck cancellation(cancelFlag);
    DeploymentAppListing listing;
    // A file that cannot be read is named with what is wrong in it, and the
    // listing goes on with the others.
    const auto add = [&](const auto& read) {
        try {
            if (std::optional<DeploymentAppListItem> item = read())
                listing.Items.push_back(std::move(*item));
        } catch (const std::runtime_error& error) {
            if (IsCancellation(error))
                throw;
            listing.Unreadable.push_back(DecodeEightBitText(error.what()));
        }
    };
    // The name, not the whole path: a folder whose own path holds "app_id_"
    // does not make every .vqt file in it an application.
    static const Deployment::Regex idFileName(L"app_id_.+\\.vqt$");
    for (const FolderEntry& entry : ListFolderEntries(PathFromText(pathName), cancelFlag)) {
        cancellation.Check();
        ReportIfDue(progress, L"Listing available deployment applications");
        const std::wstring name = LowerCase(entry.Name);
        const bool xml = name.ends_with(L".xml");
        const bool idFile = idFileName.Contains(name);
        // A folder is no application; what cannot be read is listed as such
        // (a link in a loop, a name that is not UTF-8, a pipe), never left
        // out unsaid.
        if ((!xml && !idFile) || entry.What == FolderEntry::Kind::Folder)
            continue;
        if (entry.What == FolderEntry::Kind::Refused) {
            listing.Unreadable.push_back(DecodeEightBitText(entry.Refusal));
            continue;
        }
        if (xml) {
            DeployerDataAccess dataAccess(&repository, &cancelFlag);
            add([&] {
                RequireReadable(entry.Path);
                return ReadXmlApplicationHeader(productMetaVersion, entry.Path, dataAccess);
            });
        }
        if (idFile)
            add([&] {
                RequireReadable(entry.Path);
                return ReadApplicationIdFile(entry.Path);
            });
    }
    return listing;
}

}  // namespace Orvalin::KelCli

#pragma once
// Where a deployment's options come from besides their defaults: a key of the
// user's settings store, or an XML options file (root element
// "Application_Load_Options", one child element per option). Values that the
// source lacks keep their defaults, which both loaders build with
// GenerateUpdateRoutines false. Nothing is ever written to either source.
#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "CommonLib/Enumerations.h"
#include "Deployment/DeploymentOptions.h"

namespace Orvalin::Deployment {

// The sub-key below "Software\<maker>" of the user's settings store that
// holds the setup administration settings, the deployment options among
// them. Other programs of the product write it too.
inline constexpr std::wstring_view SetupAdministrationKeyName = L"Setup Administration";

// The login an options file may carry. The password is a secret: it is
// never logged or shown.
struct DeploymentOptionsLogin {
    std::optional<std::wstring> UserId;                    // "UserID"
    std::optional<std::wstring> Password;                  // "Password"
    std::optional<std::wstring> Dsn;                       // "DSN"
    std::optional<std::wstring> TeradataMetadataDatabase;  // "Teradata_Metadata_Database"
    std::optional<bool> IgnoreCheckout;                    // "Ignore_Checkout", "Yes" in any case
    std::optional<Architecture> DsnArchitecture;           // "DSNArchitecture", "32" or "64"

    bool operator==(const DeploymentOptionsLogin&) const = default;
};

// Reads the key "Software\<makerKeyName>\Setup Administration" of the user's
// settings store: the flags ("Y" or "y" is true, any other text false), the
// parameter/job actions, the DDL encoding, terminator and file name, each by
// its registry name when present. Per-kind options and storage pairs are not
// kept there. Fails with the store's "Unable to open the key" when the key
// cannot be opened, with the store's "Unable to read the values of the key"
// naming the key's values file when that cannot be read (Registry::Key::
// ReadValues: it is read once, the flag, when given, looked at as it is),
// with "Unexpected value for parameter/job option" or "Unexpected value for
// table/view option" (the DDL encoding) for a value that does not parse, and
// with the store's error for a value that is not text.
DeploymentOptions LoadDeploymentOptionsFromRegistry(const std::wstring& makerKeyName, int rdbmsType,
                                                    const std::atomic<bool>* cancelFlag = nullptr);

// Reads the options file: the login elements into `login`, then every option
// by its XML name, then the numbered storage pairs "Storage<n>_IN" and
// "Storage<n>_OUT" (each list up to its first missing number). An element's
// whole text is its value, white space included. A file that cannot be read,
// is not well-formed or declares a document type fails with "Unable to load
// the file "<path>"" (a document type is refused unread, so nothing it names
// is opened); a value that does not parse fails as in the registry loader,
// followed by ": the element <name> of the file "<path>" holds "<value>"";
// a failure of the XML library with "Caught an XML parser error "<text>"".
// A file whose root has another name gives the defaults.
DeploymentOptions LoadDeploymentOptionsFromXml(const std::wstring& path, DeploymentOptionsLogin& login, int rdbmsType);

}  // namespace Orvalin::Deployment

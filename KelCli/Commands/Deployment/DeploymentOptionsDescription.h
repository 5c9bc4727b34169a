#pragma once
// The option values of one deployment, as the deploy command (or repository
// creation) fills them and the deployment operations and the deployer view
// read them, with the value types of its two options that take a name.
#include <boost/any.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/Enumerations.h"

namespace Orvalin::KelCli {

// Where the deployment options come from: "Defaults", "Registry" or "Xml"
// (the settings store or an XML options file), in any letter case.
enum class OptionsLocationValue : std::int32_t { Defaults = 0, Registry = 1, Xml = 2 };

// A load type by its short name ("HostScript"), in any letter case; -1 for none.
struct LoadTypeValue {
    static constexpr std::int32_t None = -1;
    std::int32_t Value = None;

    std::optional<LoadType> Type() const;
    bool operator==(const LoadTypeValue&) const = default;
};

// Option-library validators: one token, given once; any other text is the
// library's invalid-option-value error.
void validate(boost::any& target, const std::vector<std::string>& tokens, OptionsLocationValue*, int);
void validate(boost::any& target, const std::vector<std::string>& tokens, LoadTypeValue*, int);

struct DeploymentOptionsDescription {
    std::wstring AppNumber;
    std::wstring AppVersion;
    std::wstring AppDirectory;
    std::wstring XmlFileName;  // when not empty, the application is this XML file
    OptionsLocationValue OptionsLocation = OptionsLocationValue::Defaults;
    std::wstring OptionsFileName;  // the XML options file when OptionsLocation is Xml
    std::wstring DdlFileName;
    bool AbortIfTableSpaceNotFound = false;
    std::wstring DestTableSpace;
    bool AbortIfDuplicateSmName = false;
    std::wstring DestSmName;
    std::wstring DestSmShortName;
    bool AbortIfDbNameNotFound = false;
    std::wstring DestDbName;
    bool AbortIfSchemaNameNotFound = false;
    std::wstring DestSchemaName;
    bool AbortIfConnectionNameNotFound = false;
    std::wstring DestConnectionName;
    bool AbortIfTargetNameNotFound = false;
    std::wstring DestTargetName;
    bool AbortIfSchedulerNameNotFound = false;
    std::wstring DestSchedulerName;
    std::wstring DestConfigSourceConnection;
    LoadTypeValue DefaultLoadType;
    std::wstring DefaultLoadScriptConnection;
    std::wstring DefaultLoadScriptTemplate;
    std::wstring KelUserName;  // written into version records
    bool ContinueVerMismatch = false;
    bool ContinueCheckedOut = false;
    bool ContinueClearConnection = false;
    bool UseOracleProcs = false;
};

}  // namespace Orvalin::KelCli

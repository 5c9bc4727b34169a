#pragma once
// The way into the deployment engine, and the two small services its caller
// gives it besides the model, the data access and the view: a logger for its
// trace texts and the display names of object types.
#include <cstdint>
#include <string>

#include "CommonLib/CString.h"

namespace Orvalin::Deployment {

// Where a deployment's options come from.
struct DeploymentOptionsSource {
    static constexpr int Defaults = 0;
    static constexpr int Registry = 1;
    static constexpr int XmlFile = 2;

    int Kind = Defaults;    // 1 the settings store, 2 an XML options file, anything else the defaults
    std::wstring Location;  // the settings store's product key, or the options file's path

    bool operator==(const DeploymentOptionsSource&) const = default;
};

// Receives the engine's trace texts.
class ILogger {
public:
    virtual ~ILogger() = default;
    virtual void Log(const CString& text) = 0;
    // Whether the texts are kept anywhere. The model's trace flag is on for
    // every run; while the texts go nowhere, the engine need not keep the
    // order its trace would show (it may send statements in batches).
    virtual bool KeepsTexts() const { return true; }
};

// The display name of an object type key; empty when the key is unknown.
class IObjTypeInfo {
public:
    virtual ~IObjTypeInfo() = default;
    virtual CString GetObjectTypeName(std::int32_t objectTypeKey) = 0;
};

// Load one application, then deploy it at most once. Every operation needs
// the view set first.
class IDeployerController {
public:
    virtual ~IDeployerController() = default;
    virtual void LoadXmlApplication(const CString& xmlPath) = 0;
    virtual void LoadFileSetApplication(const CString& number, const CString& version) = 0;
    virtual void DeployXmlApplication(const DeploymentOptionsSource& source) = 0;
    virtual void DeployFileSetApplication(const CString& number, const CString& version,
                                          const DeploymentOptionsSource& source) = 0;
};

}  // namespace Orvalin::Deployment

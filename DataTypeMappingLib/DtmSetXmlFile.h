#pragma once
// The data type mapping set file: one XML document per set, its elements in
// the product's namespace. The reader and the writer know nothing of the
// repository and of the set model beyond the flat entry record; the routines
// that move a whole set through them are in StandardDtmSets.h.
//
//   <data_type_mapping_set name="..." xmlns:xsi="..." xsi:schemaLocation="<ns> ./Data%20Type%20Mapping.xsd">
//     <mapping_set_description>...</mapping_set_description>
//     <mapping_set_null_policy>NoNulls | AllowNulls | CopyNulls</mapping_set_null_policy>
//     <data_type_mapping match_data_type="..." output_data_type="..." active_flag="true">
//       <match_parameters><match_length/><match_precision/><match_scale/></match_parameters>
//       <transform_code/><format_value/><default_value/><charset_value/>
//     </data_type_mapping> ...
//   </data_type_mapping_set>
//
// Document failures raise XmlDomError (ProductXml.h).
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DataTypeMappingLib/DtmModel.h"
#include "DataTypeMappingLib/ProductXml.h"

struct _xmlNode;

namespace Orvalin::DataTypeMapping {

struct DtmDescriptionAndNullPolicy {
    std::wstring description;
    DtmNullPolicy nullPolicy = DtmNullPolicy::AllowNulls;
};

class IDtmSetFileWriter {
public:
    virtual ~IDtmSetFileWriter() = default;
    virtual void SetName(const std::wstring& name) = 0;
    virtual void SetDescription(const std::wstring& description) = 0;
    // "NoNulls", "AllowNulls" or "CopyNulls" (NullPolicyToText).
    virtual void SetNullPolicy(const std::wstring& nullPolicy) = 0;
    virtual void AddEntries(const std::vector<DtmFileEntry>& entries) = 0;
    // The flag is looked at as FileWriteOptions::Cancel says.
    virtual void Save(const std::wstring& path, const std::atomic<bool>& cancelFlag) = 0;
};

class IDtmSetFileReader {
public:
    virtual ~IDtmSetFileReader() = default;
    // "Unable to load the XML file "<path>"" when the file cannot be read or
    // parsed, or declares a document type; NotAFileText when it is no
    // regular file; "Operation has been cancelled" once the flag is set.
    virtual void Load(const std::wstring& path, const std::atomic<bool>& cancelFlag) = 0;
    // "The data type mapping set has an absent or empty name." without a name.
    virtual std::wstring GetName() = 0;
    virtual std::vector<DtmFileEntry> GetEntries() = 0;
    // A missing null policy element is a missing node (XmlDomError). A
    // NoNulls or CopyNulls policy is appended to the description as the
    // repository keeps it, "\n\rNullPolicy=<policy>;", unless the description
    // already names one.
    virtual DtmDescriptionAndNullPolicy GetDescriptionAndNullPolicy() = 0;
};

// The document of a data type mapping set file, with the node operations
// of the product's XML files.
class DtmSetXmlFileBase : public ProductXmlDocument {
public:
    ~DtmSetXmlFileBase() override;

protected:
    // A new empty document; "Unable to create an XML document object" when
    // none can be made.
    DtmSetXmlFileBase();
};

class DtmSetXmlFileWriter : public DtmSetXmlFileBase, public IDtmSetFileWriter {
public:
    // The document with its root element, in the product namespace.
    DtmSetXmlFileWriter();

    void SetName(const std::wstring& name) override;
    void SetDescription(const std::wstring& description) override;
    void SetNullPolicy(const std::wstring& nullPolicy) override;
    // An inactive entry is written with active_flag="false", so it reads back
    // inactive; an active one with "true".
    void AddEntries(const std::vector<DtmFileEntry>& entries) override;
    // The indented copy of the document, UTF-8 with standalone="yes".
    void Save(const std::wstring& path, const std::atomic<bool>& cancelFlag) override;

private:
    void WriteEntry(const DtmFileEntry& entry);
};

class DtmSetXmlFileReader : public DtmSetXmlFileBase, public IDtmSetFileReader {
public:
    DtmSetXmlFileReader() = default;

    void Load(const std::wstring& path, const std::atomic<bool>& cancelFlag) override;
    std::wstring GetName() override;
    // One per data_type_mapping child of the root, in document order. A
    // missing active_flag reads as active; "true" and "1" (any case) as
    // active, anything else as inactive. A transform code gives transform
    // type "D" and itself as the transform model.
    std::vector<DtmFileEntry> GetEntries() override;
    DtmDescriptionAndNullPolicy GetDescriptionAndNullPolicy() override;

private:
    DtmFileEntry ReadEntry(_xmlNode* element) const;

    // The file loaded, named in the refusals of its contents.
    std::string m_path;
};

}  // namespace Orvalin::DataTypeMapping

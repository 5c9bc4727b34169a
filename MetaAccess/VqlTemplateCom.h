#pragma once
// The template object: one template of the repository held in memory (its
// header row in vq_tem_header, its 'F' attribute row with the database type
// and read-only mark, its text as lines in vq_tem_line), with getters and
// setters, the text loaded on first use, the objects that link to it, the
// saving of pending changes and deletion. Templates are only opened from
// existing rows: by key, through an object's template link, or by name
// (CVqlMetaCom::FindTemplates). Every statement runs on a meta statement
// slot of the CVqlMetaCom that opened the template, which must outlive it.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "CommonLib/CString.h"
#include "CommonLib/Enumerations.h"
#include "TemplateTypes/TemplateTypes.h"
#include "TemplateTypes/VqlTemplateCom_Helpers.h"

namespace Orvalin {

class CVqlMetaCom;

// The header of one template.
struct TemplateHeader {
    std::int32_t key = 0;  // th_obj_key
    CString name;
    TemplateType templateType;       // None for a template with a legacy letter
    wchar_t legacyLetter = 0;        // 'B', 'F', 'P', 'U', 'V' or 'W'; 0 for none
    std::int32_t databaseType = -1;  // -1 for none, else 0 to 13
    bool readOnly = false;
    CString purpose;
    CString author;
    CString created;
    CString updated;
    std::int32_t userKey = 0;  // 0 for none
    CString status;

    bool operator==(const TemplateHeader&) const = default;
};

// One object (or source mapping, object type 69) that links to a template.
struct TemplateLink {
    OperationType operationType = OperationType::Unknown;
    std::int32_t objectType = 0;
    std::int32_t objectKey = 0;

    friend bool operator<(const TemplateLink& a, const TemplateLink& b)
    {
        return std::tie(a.operationType, a.objectType, a.objectKey) <
               std::tie(b.operationType, b.objectType, b.objectKey);
    }
    bool operator==(const TemplateLink&) const = default;
};

// An object's template links: the template key of each operation type.
using TemplateLinkMap = std::map<OperationType, std::int32_t>;

// Every setter returns false without a change on a read-only template
// (SetReadOnly, SetUserKey and SetStatus excepted); a setter that changes a
// value marks the header dirty. Texts are compared case-sensitively.
class IVqlTemplateCom {
public:
    // Saves pending changes first (Save's result is not returned).
    virtual ~IVqlTemplateCom() = default;
    // Writes pending changes; true when there were none.
    virtual bool Save() = 0;
    // Results of Delete.
    static constexpr int Deleted = 0;
    static constexpr int Linked = 1;
    static constexpr int DeleteFailed = 2;
    // Deletes the template; a template that objects link to is only deleted
    // with force, which removes those links first.
    virtual int Delete(bool force) = 0;
    virtual std::int32_t GetKey() const = 0;
    // Only while no legacy letter is set; the type must be valid.
    virtual bool SetTemplateType(const TemplateType& type) = 0;
    virtual TemplateType GetTemplateType() const = 0;
    // Only while the template type is None.
    virtual bool SetLegacyType(wchar_t letter) = 0;
    virtual wchar_t GetLegacyType() const = 0;
    virtual bool SetName(const CString& name) = 0;
    virtual CString GetName() const = 0;
    // -1 or 0 to 13.
    virtual bool SetDatabaseType(std::int32_t databaseType) = 0;
    virtual std::int32_t GetDatabaseType() const = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    virtual bool IsReadOnly() const = 0;
    virtual CString GetAuthor() const = 0;
    virtual bool SetAuthor(const CString& author) = 0;
    virtual CString GetCreated() const = 0;
    virtual CString GetUpdated() const = 0;
    virtual bool SetPurpose(const CString& purpose) = 0;
    virtual CString GetPurpose() const = 0;
    // Always stored, and always marks the header dirty.
    virtual void SetUserKey(std::int32_t userKey) = 0;
    virtual std::int32_t GetUserKey() const = 0;
    virtual void SetStatus(const CString& status) = 0;
    virtual CString GetStatus() const = 0;
    // Marks the code dirty when it changes; the header stays clean.
    virtual bool SetCode(const CString& code) = 0;
    // The text, read from the repository on first use while nothing was
    // set; *loaded (when given) says whether a needed read succeeded.
    virtual CString GetCode(bool* loaded = nullptr) = 0;
    // Takes name, template type, database type and purpose of a header of
    // this template (same key and read-only mark, author and created equal
    // ignoring case), stopping at the first that fails.
    virtual bool ApplyHeader(const TemplateHeader& header) = 0;
    virtual const TemplateHeader& GetHeader() const = 0;
    // The objects and source mappings that link to the template; the set
    // must be empty.
    virtual bool GetTemplateLinks(std::set<TemplateLink>& links) = 0;
};

class CVqlTemplateCom : public IVqlTemplateCom, public CVqlTemplateCom_Helpers {
public:
    // Empty when the key is not positive or the header cannot be read.
    static std::unique_ptr<IVqlTemplateCom> Open(CVqlMetaCom& owner, std::int32_t templateKey);
    // The template the object links to for the operation type, or empty.
    // `heldLinks`: the object's links read ahead, not read again.
    static std::unique_ptr<IVqlTemplateCom> OpenLinked(CVqlMetaCom& owner, std::int32_t objectKey,
                                                       std::int32_t objectType, OperationType operationType,
                                                       const TemplateLinkMap* heldLinks = nullptr);

    CVqlTemplateCom(CVqlMetaCom& owner, TemplateHeader header);
    // Saves pending changes; a save that fails leaves an error record in the
    // program log.
    ~CVqlTemplateCom() override;
    CVqlTemplateCom(const CVqlTemplateCom&) = delete;
    CVqlTemplateCom& operator=(const CVqlTemplateCom&) = delete;

    bool Save() override;
    int Delete(bool force) override;
    std::int32_t GetKey() const override { return m_header.key; }
    bool SetTemplateType(const TemplateType& type) override;
    TemplateType GetTemplateType() const override { return m_header.templateType; }
    bool SetLegacyType(wchar_t letter) override;
    wchar_t GetLegacyType() const override { return m_header.legacyLetter; }
    bool SetName(const CString& name) override;
    CString GetName() const override { return m_header.name; }
    bool SetDatabaseType(std::int32_t databaseType) override;
    std::int32_t GetDatabaseType() const override { return m_header.databaseType; }
    void SetReadOnly(bool readOnly) override;
    bool IsReadOnly() const override { return m_header.readOnly; }
    CString GetAuthor() const override { return m_header.author; }
    bool SetAuthor(const CString& author) override;
    CString GetCreated() const override { return m_header.created; }
    CString GetUpdated() const override { return m_header.updated; }
    bool SetPurpose(const CString& purpose) override;
    CString GetPurpose() const override { return m_header.purpose; }
    void SetUserKey(std::int32_t userKey) override;
    std::int32_t GetUserKey() const override { return m_header.userKey; }
    void SetStatus(const CString& status) override;
    CString GetStatus() const override { return m_header.status; }
    bool SetCode(const CString& code) override;
    CString GetCode(bool* loaded = nullptr) override;
    bool ApplyHeader(const TemplateHeader& header) override;
    const TemplateHeader& GetHeader() const override { return m_header; }
    bool GetTemplateLinks(std::set<TemplateLink>& links) override;

    bool IsHeaderDirty() const { return m_headerDirty; }
    bool IsCodeDirty() const { return m_codeDirty; }

private:
    // A text setter: false on a read-only template or for an empty text when
    // that is refused; equal text changes nothing.
    bool SetHeaderText(CString& field, const CString& value, bool emptyAllowed);
    // The statements of Save once the checks passed.
    bool WritePending();

    CVqlMetaCom* m_owner;
    TemplateHeader m_header;
    bool m_headerDirty = false;
    CString m_code;
    bool m_codeDirty = false;
    bool m_codeLoaded = false;
};

}  // namespace Orvalin

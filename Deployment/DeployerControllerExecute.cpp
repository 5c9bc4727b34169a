// The execution of one application statement: its token passes in their
// fixed order, the re-keying of imported inserts, the statement on the
// repository and what the repository's keys tell the statements after it.
#include <algorithm>
#include <array>
#include <cwctype>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/MetaBatchRequest.h"
#include "CommonLib/ObjectTypes.h"
#include "DaoLib/Columns/ObjColumnsTable.h"
#include "DaoLib/SourceMapping/SourceMappingTabTable.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/Xml/XapText.h"
#include "RdbmsLib/RowSet.h"

namespace Orvalin::Deployment {

namespace {

constexpr std::wstring_view TargetPlaceholder = L"VQ_SUB_TGT_Target";
constexpr std::wstring_view TableJoinsTable = L"vq_table_joins";
const wchar_t* const JobDependencyTable = L"vq_wrk_job_dependency";

void ReplaceEvery(CString& text, std::wstring_view from, std::wstring_view to)
{
    for (std::size_t at = text.find(from); at != CString::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Whether the text holds "_VQ&", what every token begins with: looked for by
// its rare "&", as statements are full of underscores.
bool HasTokenMarker(const CString& text)
{
    for (std::size_t at = text.find(L'&', 3); at != CString::npos; at = text.find(L'&', at + 1))
        if (text.compare(at - 3, 3, L"_VQ") == 0)
            return true;
    return false;
}

// A text besides "_VQ&" tokens that the target placeholder, job-key or
// column-key pass looks for (or a part of one), with where in it its first
// "q" or "Q" is: each holds the "q" of "vq" or the "Q" of "VQ", letters
// statements hold little else, by which a statement is looked through for
// all of them at once.
struct UnmarkedPassText {
    std::wstring_view Text;
    std::size_t Q;
    constexpr UnmarkedPassText(std::wstring_view text) : Text(text), Q(text.find_first_of(L"qQ")) {}
};
constexpr UnmarkedPassText UnmarkedPassTexts[] = {TargetPlaceholder, TableJoinsTable,
                                                  std::wstring_view(L"vq_wrk_sequence"),
                                                  std::wstring_view(L"vq_job_seq"), std::wstring_view(L"_VQ_COL_KEY_")};
static_assert(std::all_of(std::begin(UnmarkedPassTexts), std::end(UnmarkedPassTexts),
                          [](const UnmarkedPassText& pass) { return pass.Q != std::wstring_view::npos; }),
              "each text the passes look for holds a \"q\" or a \"Q\"");

// Whether the text holds one of UnmarkedPassTexts.
bool HoldsUnmarkedPassText(std::wstring_view text)
{
    for (const wchar_t q : {L'q', L'Q'})
        for (std::size_t at = text.find(q); at != std::wstring_view::npos; at = text.find(q, at + 1))
            for (const UnmarkedPassText& pass : UnmarkedPassTexts) {
                // Its last character first, which tells most apart at once.
                const std::size_t start = at - pass.Q;
                if (pass.Text[pass.Q] == q && at >= pass.Q && start + pass.Text.size() <= text.size() &&
                    text[start + pass.Text.size() - 1] == pass.Text.back() &&
                    text.compare(start, pass.Text.size(), pass.Text) == 0)
                    return true;
            }
    return false;
}

// The passes of UnmarkedPassTexts, which a statement without a marker or
// any of those texts passes through as it came, having said and asked
// nothing. All of them come before the trim and the object-key pass, the
// first passes that may change such a statement.
bool LooksForUnmarkedPassTexts(DeployerController::StatementPass pass)
{
    using Pass = DeployerController::StatementPass;
    return pass == Pass::TargetPlaceholderAndJoins || pass == Pass::JobKeys || pass == Pass::ColumnKeyMarkers;
}

// The passes that act on "_VQ&" tokens alone: on a statement without the
// marker each would search for its tokens in vain and leave it as it was,
// having said and asked nothing. The others look for other texts too
// (sequence and table names, column-key markers) or always act (the trim).
bool ActsOnMarkedTokensOnly(DeployerController::StatementPass pass)
{
    using Pass = DeployerController::StatementPass;
    switch (pass) {
        case Pass::TargetPlaceholderAndJoins:
        case Pass::JobKeys:
        case Pass::ColumnKeyMarkers:
        case Pass::Trim:
        case Pass::ObjectKey:
        case Pass::JobDependency:
            return false;
        default:
            return true;
    }
}

// Whether a pass may read the repository or say something for the
// statement, which the statements waiting to be sent must come before: the
// passes that only rewrite the text do not, nor does the object-key pass,
// which sends the waiting statements itself before it reads or says
// anything.
bool PassMayReachOut(DeployerController::StatementPass pass, const CString& sql)
{
    using Pass = DeployerController::StatementPass;
    switch (pass) {
        case Pass::TargetPlaceholderAndJoins:
        case Pass::Trim:
        case Pass::ObjectKey:
        case Pass::JobDependency:
            return false;
        case Pass::JobKeys:
            return sql.find(L"_VQ&") != CString::npos || sql.find(L"vq_wrk_sequence") != CString::npos ||
                   sql.find(L"vq_job_seq") != CString::npos;
        case Pass::ColumnKeyMarkers:
            return sql.find(L"_VQ_COL_KEY_") != CString::npos;
        default:
            return true;
    }
}

// Statements of a batch bound: so many, or so much text (in UTF-16 units);
// and a batch waits no longer than held writes wait (m_metaBatchSince).
constexpr std::size_t MetaBatchMostStatements = 100;
constexpr std::size_t MetaBatchMostLength = 32 * 1024;
// The same for the statements of one unit, which go in one request up to
// what every repository RDBMS takes in one.
constexpr std::size_t UnitBatchMostStatements = 2000;
constexpr std::size_t UnitBatchMostLength = 256 * 1024;
// New objects whose keys wait to be read in one statement, at most.
constexpr std::size_t PendingNewObjectsMost = 500;

// Whether the statement may go with others in one request and be the same
// statement there: a plain write of rows, with no terminator, parameter
// marker, bind name or comment outside its literals (each would read
// differently in a block or a multi-statement request) and its quotes
// closed.
bool IsBatchableStatement(const CString& sql)
{
    const std::size_t start = sql.find_first_not_of(L" \t\r\n");
    if (start == CString::npos || sql.size() < start + 7 || !std::iswspace(static_cast<wint_t>(sql[start + 6])))
        return false;
    const std::wstring_view head = std::wstring_view(sql).substr(start, 6);
    const auto headIs = [head](std::wstring_view word) {
        return std::equal(head.begin(), head.end(), word.begin(), [](wchar_t c, wchar_t upper) {
            return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))) == upper;
        });
    };
    if (!headIs(L"INSERT") && !headIs(L"UPDATE") && !headIs(L"DELETE"))
        return false;
    wchar_t quote = 0;
    for (std::size_t at = start; at < sql.size(); ++at) {
        const wchar_t c = sql[at];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == L'\'' || c == L'"') {
            quote = c;
            continue;
        }
        if (c == L';' || c == L'?' || c == L':')
            return false;
        const wchar_t next = at + 1 < sql.size() ? sql[at + 1] : L'\0';
        if ((c == L'-' && next == L'-') || (c == L'/' && next == L'*'))
            return false;
    }
    return quote == 0;
}

// The first words of a statement, at most `count` (up to MostLeadingWords),
// cut at white space and at "(". Asked of every statement: nothing is
// allocated for them.
constexpr std::size_t MostLeadingWords = 4;
struct Words {
    std::array<std::wstring_view, MostLeadingWords> words{};
    std::size_t count = 0;
    std::size_t size() const { return count; }
    std::wstring_view operator[](std::size_t index) const { return words[index]; }
};

bool EndsLeadingWord(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'(';
}

Words LeadingWords(std::wstring_view sql, std::size_t count)
{
    Words words;
    std::size_t at = 0;
    while (words.count < std::min(count, MostLeadingWords)) {
        while (at < sql.size() && EndsLeadingWord(sql[at]))
            ++at;
        if (at == sql.size())
            break;
        std::size_t end = at;
        while (end < sql.size() && !EndsLeadingWord(sql[end]))
            ++end;
        words.words[words.count++] = sql.substr(at, end - at);
        at = end;
    }
    return words;
}

// Whether the statement inserts into a table whose name (after any schema)
// ends in one of the names given, in any letter case.
bool InsertsInto(std::wstring_view sql, std::initializer_list<std::wstring_view> tables)
{
    const Words words = LeadingWords(sql, 3);
    if (words.size() < 3 || !EqualsIgnoreAsciiCase(words[0], L"insert") || !EqualsIgnoreAsciiCase(words[1], L"into"))
        return false;
    const std::wstring_view table = words[2];
    return std::any_of(tables.begin(), tables.end(), [table](std::wstring_view name) {
        return table.size() >= name.size() && EqualsIgnoreAsciiCase(table.substr(table.size() - name.size()), name);
    });
}

// Whether the statement draws a new key from a sequence or an identity
// column. A key drawn inside a batch that then fails is not given back, so
// the statements of the batch run again one by one would read the next key
// as the current one: such a statement goes alone, with nothing before it in
// its request.
bool DrawsRepositoryKey(const CString& sql)
{
    if (ContainsIgnoreAsciiCase(sql, L"nextval") || ContainsIgnoreAsciiCase(sql, L"next value for"))
        return true;
    // The repository's tables whose keys an identity column gives.
    return InsertsInto(sql, {L"vq_obj_object", L"vq_source_mapping_tab", L"vq_wrk_sequence"});
}

// SQL Server's SET IDENTITY_INSERT vq_obj_object ON, which comes right
// before an object's insert; the setting for another table (the keys of an
// object's own rows) lies within the object's unit.
bool SetsObjectIdentityInsertOn(std::wstring_view sql)
{
    const Words words = LeadingWords(sql, 4);
    constexpr std::wstring_view objects = L"vq_obj_object";
    return words.size() == 4 && EqualsIgnoreAsciiCase(words[0], L"set") &&
           EqualsIgnoreAsciiCase(words[1], L"identity_insert") && words[2].size() >= objects.size() &&
           EqualsIgnoreAsciiCase(words[2].substr(words[2].size() - objects.size()), objects) &&
           (EqualsIgnoreAsciiCase(words[3], L"on") || EqualsIgnoreAsciiCase(words[3], L"on;"));
}

}  // namespace

DeployerController::UnitPlace DeployerController::StatementUnitPlace(const CString& statement) const
{
    if (statement.find(ObjectNextKeyExpression()) != CString::npos ||
        statement.find(L"_VQ&PARAMETER_") != CString::npos || statement.find(L"_VQ&JOBNAME#") != CString::npos)
        return UnitPlace::Opens;
    // A SQL Server object's insert comes after the setting that lets it give
    // its key, and a SQL Server job after the row that draws its key.
    if (SetsObjectIdentityInsertOn(statement) || InsertsInto(statement, {L"vq_wrk_sequence"}))
        return UnitPlace::OpensForNext;
    return UnitPlace::Within;
}

DeployerController::PassOutcome DeployerController::RepeatTokenPass(
    CString& sql, const CString& token,
    const std::function<std::optional<PassOutcome>(CString& sql, std::size_t position)>& resolve)
{
    std::size_t previous = CString::npos;
    for (std::size_t position = sql.find(token); position != CString::npos; position = sql.find(token)) {
        if (position == previous)
            break;
        previous = position;
        CheckCancelled();
        Trace(L"Processing a " + token + L" token");
        Progress(L"Parsing " + token + L" tokens");
        const std::optional<PassOutcome> outcome = resolve(sql, position);
        if (!outcome)
            break;
        if (*outcome == PassOutcome::DropStatement)
            return PassOutcome::DropStatement;
    }
    return PassOutcome::Continue;
}

DeployerController::PassOutcome DeployerController::RunStatementPass(StatementPass pass, CString& sql,
                                                                     ExecuteContext& context, StatementFacts& facts)
{
    switch (pass) {
        // Names, storage and parameters (DeployerControllerNames.cpp).
        case StatementPass::ScriptLanguage:
            return ResolveScriptLanguage(sql, context);
        case StatementPass::ExtendedPropertyDefinitionKey:
            return ResolveExtPropDefKey(sql, context);
        case StatementPass::DatabaseAndSchema:
            ResolveRepositoryQualifiers(sql);
            return PassOutcome::Continue;
        case StatementPass::Connection:
            return EraseConnectionRecord(sql);
        case StatementPass::TableSpace:
            return ResolveStorageNames(sql, context, false);
        case StatementPass::TablePartition:
            return ResolveStorageNames(sql, context, true);
        case StatementPass::Parameter:
            return ResolveParameters(sql, context);
        // Object keys (DeployerControllerKeys.cpp).
        case StatementPass::HierarchyKey:
            return ResolveHierarchyKeyToken(sql);
        case StatementPass::ObjectKey:
            return ResolveObjectKey(sql, context, facts);
        case StatementPass::LeftOverKeys:
            return RemoveLeftOverKeyTokens(sql);
        // Jobs, tasks and scheduling (DeployerControllerJobs.cpp).
        case StatementPass::JobName:
            return ResolveJobName(sql, context);
        case StatementPass::SchedulerName:
            return ResolveSchedulerName(sql);
        case StatementPass::JobKeys:
            return ResolveJobKeys(sql, context);
        case StatementPass::Tasks:
            return ResolveTasks(sql, context);
        case StatementPass::TargetPlaceholderAndJoins:
            ReplaceEvery(sql, TargetPlaceholder, L"0");
            if (sql.find(TableJoinsTable) != CString::npos && context.Counters)
                ++context.Counters->ItemsTablesJoined;
            return PassOutcome::Continue;
        // References to application objects (DeployerControllerReferences.cpp).
        case StatementPass::ConnectionObjectKey:
            return ResolveConnectionObjectKey(sql);
        case StatementPass::SubTableKey:
            return ResolveTemplateKeys(sql, context);
        case StatementPass::SubKeys:
            return ResolveSubKeys(sql, context);
        case StatementPass::Hierarchy:
            return ResolveHierarchyColumns(sql);
        case StatementPass::Targets:
            return ResolveTargetKeys(sql);
        case StatementPass::Trim:
            TrimWhiteSpaceInPlace(sql);
            if (!sql.empty() && sql.back() == L';')
                sql.pop_back();
            return PassOutcome::Continue;
        case StatementPass::Cube:
            return ResolveCubeTokens(sql);
        case StatementPass::Olap:
            return ResolveOlapTokens(sql, context);
        case StatementPass::JobDependency:
            if (context.DropJobStatements && sql.find(JobDependencyTable) != CString::npos)
                return PassOutcome::DropStatement;
            return PassOutcome::Continue;
        // Destination defaults (DeployerControllerDefaults.cpp).
        case StatementPass::UiConfiguration:
            return ResolveUiConfigurationTokens(sql);
        case StatementPass::ColumnKeyMarkers:
            return ResolveColumnKeyMarkers(sql);
        case StatementPass::LoadType:
            return ResolveLoadTypeTokens(sql);
        case StatementPass::DefaultLoadScript:
            return ResolveDefaultLoadScriptTokens(sql);
        case StatementPass::DefaultDdlTemplates:
            return ResolveDefaultDdlTemplates(sql);
        case StatementPass::DefaultPreLoadAction:
            return ResolveDefaultPreLoadAction(sql);
    }
    // Every pass has its case above (the compiler names one that lacks it);
    // only a number outside the passes arrives here.
    throw std::logic_error("No statement pass has the number " + std::to_string(static_cast<int>(pass)));
}

void DeployerController::ExecuteSqlOnRdbms(const CString& statement, ExecuteContext& context)
{
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(++d) {}
        ~Depth() { --depth; }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
    } depth(m_executeDepth);
    // Until it goes or joins the batch, the statement is part of what is
    // still to come of its unit (UnitRowsAhead); an error that ends the run
    // with it leaves it so.
    struct StatementAhead {
        bool& ahead;
        bool outermost;
        StatementAhead(bool& a, bool o, bool mayWriteRows) : ahead(a), outermost(o)
        {
            if (outermost)
                ahead = mayWriteRows;
        }
        ~StatementAhead()
        {
            if (outermost && std::uncaught_exceptions() == 0)
                ahead = false;
        }
        StatementAhead(const StatementAhead&) = delete;
        StatementAhead& operator=(const StatementAhead&) = delete;
    } statementAhead(m_statementAhead, m_executeDepth == 1 && m_unitsHoldCancel, !WritesNoRows(statement));
    // The outermost call (a native load's million lines come here one by
    // one) writes the statement over the last one's, in a buffer that keeps
    // its room.
    CString nested;
    CString& sql = m_executeDepth == 1 ? m_statementText : nested;
    sql = statement;
    // Built only for the trace: a native load passes a million lines here.
    if (m_model->IsTraceEnabled())
        Trace(L"About to execute SQL on the destination RDBMS. SQL begins \"" + StatementExcerpt(sql) + L"...\"");

    StatementFacts facts;
    // Most statements (a native load's million lines) hold no token: the
    // passes that look for nothing else are passed over while the statement
    // has no marker, which any other pass may bring in.
    bool marked = HasTokenMarker(sql);
    bool markerLeft = marked;
    // Nor do most hold the texts some other passes look for.
    const bool plain = !marked && !HoldsUnmarkedPassText(sql);
    for (int number = 1; number <= StatementPassCount; ++number) {
        const auto pass = static_cast<StatementPass>(number);
        const bool onlyMarked = ActsOnMarkedTokensOnly(pass);
        if ((!marked && onlyMarked) || (plain && LooksForUnmarkedPassTexts(pass)))
            continue;
        // A pass of tokens finds none once the last marker is gone: what
        // waits need not go before it (a parameter's old row waits for its
        // insert).
        if (!m_metaBatch.empty() && PassMayReachOut(pass, sql) && (markerLeft || !onlyMarked))
            FlushMetaBatch();
        if (RunStatementPass(pass, sql, context, facts) == PassOutcome::DropStatement)
            return;
        // The trim takes white space and a ";" off the ends only, and the
        // job-dependency pass keeps or drops the statement: neither can
        // bring a marker in or take one out.
        if (pass != StatementPass::Trim && pass != StatementPass::JobDependency) {
            markerLeft = HasTokenMarker(sql);
            marked = marked || markerLeft;
        }
    }
    if (sql.empty())
        return;
    if (IsRowOfRefusedObject(context.ObjectNumber, facts.RowOfObject)) {
        ReportUnwrittenRow(sql, context.ObjectName, context);
        return;
    }
    if (DivertRoutineLine(sql, context))
        return;

    // The rekeyer acts on the statements of the source mappings the
    // application brings (reading the repository before and after them) and
    // reads the key of each source mapping inserted; it leaves the others
    // as they are.
    const bool rekeyed = m_rekeyer && !m_rekeyer->Objects().empty();
    if (m_rekeyer) {
        if (rekeyed)
            FlushMetaBatch();
        sql = m_rekeyer->RewriteInsert(
            sql, [this](const std::wstring& name) { return m_model->FindSourceMappingKey(name); });
        sql = m_rekeyer->ResolveSourceMappingParentTokens(sql);
        sql = m_rekeyer->ResolveSourceMappingColumnTokens(sql, context.ObjectName);
    }

    Progress(L"Executing SQL \"" + StatementExcerpt(sql) + L"...\" on metadata repository");
    // A statement that needs nothing afterwards waits for the next ones.
    // A statement that draws a key goes alone, the statement that drops the
    // registry's names and those the rekeyer or a default template reads
    // after too. A new object's insert may lead a request instead: nothing
    // before it there reads the current key, so the request, run again one
    // statement at a time after a failure, keys each row as before; the
    // object's key is read once the request has gone and something needs
    // it, with those of the objects inserted since.
    const std::optional<std::wstring> insertedMapping =
        m_rekeyer ? m_rekeyer->FindInsertedSourceMappingName(sql) : std::nullopt;
    const bool readAfter = rekeyed || insertedMapping || (facts.ObjectInsert && facts.ObjectType == 4);
    {
        // A new object's insert changes only the objects of its name, which
        // the key pass has left to the repository.
        const ForeseenRegistryChange foreseen(*this, facts.NewObjectInserted);
        const bool leads = facts.NewObjectInserted && NewObjectKeyMayWait(facts);
        if (m_metaBatching && m_executeDepth == 1 && !readAfter && !ResetsRegistryNames(sql) &&
            (leads || (!facts.NewObjectInserted && !DrawsRepositoryKey(sql))) && IsBatchableStatement(sql)) {
            if (leads) {
                // The keys waiting are read before the object's rows join its
                // insert, rather than between them. The insert joins a batch
                // that a new object's insert leads, up to the bounds of a
                // batch of several units; anything else waiting goes first.
                const bool readKeys = m_pendingNewObjects.size() >= PendingNewObjectsMost;
                const bool joins = MetaBatchLedByNewObject() && m_metaBatchStatements < MetaBatchMostStatements &&
                                   m_metaBatchLength < MetaBatchMostLength;
                if (readKeys || !joins)
                    FlushMetaBatch(readKeys);
                m_pendingNewObjects.push_back({context.ObjectName, facts.ObjectType, &context});
            }
            m_metaBatchLength += sql.size();
            ++m_metaBatchStatements;
            PendingMetaEntry entry{sql, context.ObjectName, &context, false, {}, {}};
            entry.ObjectNumber = context.ObjectNumber;
            entry.ObjectRow = facts.ObjectInsert;
            entry.RowOfObject = facts.RowOfObject;
            entry.DrawsObjectKey = leads;
            m_metaBatch.push_back(std::move(entry));
            m_metaBatchSince.Note();
            m_unitInBatch = m_unitsHoldCancel;
            m_statementAhead = false;
            // A unit's statements go in one request, unless it is so large
            // that the request would be too. Outside the units a batch also
            // goes once it has waited as long as held writes wait; within
            // them it goes at the next unit (EndUnit), whole.
            const bool full =
                m_unitOpen
                    ? m_metaBatchStatements >= UnitBatchMostStatements || m_metaBatchLength >= UnitBatchMostLength
                    : m_metaBatchStatements >= MetaBatchMostStatements || m_metaBatchLength >= MetaBatchMostLength;
            if (full || (!m_unitsHoldCancel && m_metaBatchSince.Overdue()))
                FlushMetaBatch(false);
            CheckCancelled();
            return;
        } else {
            FlushMetaBatch();
            m_statementAhead = false;
            // Once a statement with more of its unit behind it has gone, the
            // server may have written it whatever its reply: the unit's calls
            // are kept from then on.
            if (m_unitOpen && UnitRowsAhead())
                KeepUnitFromCancel();
            const MetaSqlResult result = ExecuteMetaStatement(sql);
            NoteUnitPartlySent();
            if (!result.Succeeded) {
                ReportFailedMetaStatement(sql, result.Error, context.ObjectName, context);
                if (facts.ObjectInsert)
                    m_refusedObject = context.ObjectNumber;
            }
        }
    }

    if (facts.NewObjectInserted)
        TakeNewObjectKey(context.ObjectName, facts.ObjectType, context);

    if (m_rekeyer) {
        const SourceMapping::InsertedObjectColumn column =
            m_rekeyer->FindInsertedObjectColumn(sql, context.ObjectName, context.ObjectKeyReused);
        if (column.Found) {
            const auto rows = m_dataAccess->GetObjColumnsTable(false)->GetByObjKeyAndColumnName(
                column.ObjectKey, column.ColumnName, MetaColumnTableName(column.ObjectType),
                MetaColumnPrefix(column.ObjectType));
            if (const auto row = Dao::ZeroOrOneRow(rows))
                m_rekeyer->SetColumnKey(context.ObjectName, column.ColumnName, row->col_key.Value());
        }
        if (const auto& name = insertedMapping) {
            std::int32_t mappingKey = 0;
            if (m_sourceMappingTables)
                if (const auto row = Dao::ZeroOrOneRow(m_sourceMappingTables->ListByName(*name))) {
                    mappingKey = row->smt_source_mapping_key.Value();
                    m_rekeyer->SetSourceMappingKey(context.ObjectName, *name, mappingKey);
                }
            m_rekeyer->SetLastInsertedMappingKey(mappingKey);
        }
    }

    if (facts.ObjectInsert && facts.ObjectType == 4)
        RestoreDefaultTemplates();
    CheckCancelled();
}

bool DeployerController::NewObjectKeyMayWait(const StatementFacts& facts) const
{
    // The rekeyer's objects are those of the first pass; without any, it
    // keeps no key.
    if ((m_rekeyer && !m_rekeyer->Objects().empty()) || facts.ObjectType == 1 || facts.ObjectType == 3)
        return false;
    // Routine lines waiting for this insert are saved before it is read.
    const PendingLoadItem& routine = m_model->GetPendingLoad();
    return !((routine.Kind == 1 || routine.Kind == 3) && !routine.Text.empty());
}

void DeployerController::TakePendingNewObjectKeys()
{
    if (m_pendingNewObjects.empty())
        return;
    std::vector<PendingNewObject> objects;
    objects.swap(m_pendingNewObjects);
    std::vector<CString> names;
    for (const PendingNewObject& object : objects)
        names.push_back(object.Name);
    // One read answers the names it can answer as the repository would; any
    // other is read on its own.
    ObjectNameSnapshot snapshot;
    if (objects.size() > 1)
        if (const std::optional<std::vector<NamedObject>> rows = m_dataAccess->FindObjectsNamed(names))
            snapshot = ObjectNameSnapshot(names, *rows);
    for (const PendingNewObject& object : objects) {
        NamedObject found;
        std::optional<int> key;
        switch (snapshot.Find(object.Name, &found)) {
            case ObjectNameSnapshot::Answer::Present:
                key = found.Key;
                break;
            case ObjectNameSnapshot::Answer::Absent:
                key = -1;
                break;
            case ObjectNameSnapshot::Answer::Unknown:
                break;
        }
        TakeNewObjectKey(object.Name, object.Type, *object.Context, key);
    }
}

void DeployerController::TakeNewObjectKey(const CString& name, std::int32_t objectType, ExecuteContext& context,
                                          std::optional<int> knownKey)
{
    const bool nativeLoad = context.Options && context.Options->NativeProcedureLoad.Value;
    if (!nativeLoad)
        SavePendingRoutineLines();
    const int key = knownKey ? *knownKey : m_dataAccess->GetObjectKey(name);
    context.NewObjectKeyText = std::to_wstring(key);
    PendingLoadItem routine = m_model->TakePendingLoad();
    routine.Key = key;
    if (!nativeLoad && (objectType == 1 || objectType == 3))
        routine.Kind = objectType;
    m_model->SetPendingLoad(std::move(routine));
    m_model->SetNewKeyByName(name, key);
    if (m_rekeyer)
        m_rekeyer->SetObjectKey(name, key);
    Trace(L"A new first class citizen was created. nObjKey=[" + std::to_wstring(key) + L"], sObjName=[" + name + L"]");
}

void DeployerController::ReportFailedMetaStatement(const CString& sql, const CString& error, const CString& objectName,
                                                   ExecuteContext& context)
{
    CString message = error;
    if ((m_dataAccess->IsSqlServer() || m_dataAccess->IsOracle()) && error.find(L"t_key_short") != CString::npos)
        message = L"Short name constraint error for object " + objectName + L" - table record missing from metadata.";
    else if (m_dataAccess->IsDb2() && error.find(L"SQL0803N") != CString::npos)
        message = L"Possible short name constraint error for object " + objectName +
                  L" - table record missing from metadata.";
    Information(sql, message);
    ++context.FailedStatementCount;
}

void DeployerController::ReportUnwrittenRow(const CString& sql, const CString& objectName, ExecuteContext& context)
{
    const CString message = L"Not written: the repository refused the row of the object " + objectName;
    Information(sql, message);
    Trace(message);
    ++context.FailedStatementCount;
}

void DeployerController::WriteWithStatement(const CString& text, const std::function<void()>& makeAlone,
                                            ExecuteContext& context)
{
    if (!m_metaBatching || m_executeDepth != 1) {
        makeAlone();
        return;
    }
    PendingMetaEntry entry{WithoutStatementTerminator(text), context.ObjectName, &context, false, {}, {}};
    entry.MakeAlone = makeAlone;
    m_metaBatchLength += entry.Sql.size();
    ++m_metaBatchStatements;
    m_metaBatch.push_back(std::move(entry));
    m_metaBatchSince.Note();
    m_unitInBatch = m_unitsHoldCancel;
}

MetaSqlResult DeployerController::ExecuteWithMarker(const CString& sql, const UnitMarkerWrite& marker)
{
    const auto write = [this](const UnitMarkerWrite& alone) {
        if (const MetaSqlResult result = m_dataAccess->ExecuteMetaSql(alone.Sql); !result.Succeeded)
            Trace(L"A marker of a unit could not be written: " + result.Error);
    };
    const CString statement = WithoutStatementTerminator(sql);
    // A statement that draws a key may lead a request: the marker after it
    // reads none. A request that fails leaves nothing, and each goes alone.
    if (MetaBatchingAllowed() && IsBatchableStatement(statement) &&
        m_dataAccess->ExecuteMetaBatch({statement, marker.Sql}))
        return {true, L""};
    // Alone, the marker stands a moment too long rather than too short.
    if (marker.Insert)
        write(marker);
    MetaSqlResult result = m_dataAccess->ExecuteMetaSql(sql);
    if (!marker.Insert)
        write(marker);
    return result;
}

void DeployerController::InformationAfterPending(const CString& title, const CString& message)
{
    if (m_metaBatch.empty())
        Information(title, message);
    else
        m_metaBatch.push_back({{}, {}, nullptr, true, title, message});
}

void DeployerController::FlushMetaBatch(bool takeKeys)
{
    if (m_metaBatch.empty()) {
        if (takeKeys)
            TakePendingNewObjectKeys();
        return;
    }
    // Part of the unit open goes ahead of the rest, or after part of it: the
    // marker that says what the repository holds goes with it.
    if (m_unitInBatch && !m_unitEnding)
        if (std::optional<UnitMarkerWrite> marker = MarkerOfUnitPart()) {
            PendingMetaEntry entry{std::move(marker->Sql), m_unitLabel.Name, nullptr, false, {}, {}};
            entry.Bookkeeping = true;
            m_metaBatch.push_back(std::move(entry));
        }
    std::vector<PendingMetaEntry> batch;
    batch.swap(m_metaBatch);
    m_metaBatchStatements = 0;
    m_metaBatchLength = 0;
    m_metaBatchSince.Clear();
    std::vector<CString> statements;
    for (const PendingMetaEntry& entry : batch)
        if (!entry.IsInformation)
            statements.push_back(entry.Sql);
    // A batch that fails leaves nothing: its statements then run one at a
    // time, which says and counts each failure as always.
    // Once a request with more of its unit behind it has gone, the server
    // may have written that part whatever its reply: the unit's calls are
    // kept from then on. (A request that holds the whole unit is atomic.)
    if (m_unitInBatch && !m_unitEnding && !statements.empty() && UnitRowsAhead())
        KeepUnitFromCancel();
    const bool sent = statements.size() > 1 && m_dataAccess->ExecuteMetaBatch(statements);
    // Whatever happens below, statements of the unit open have gone (or
    // begin to go one at a time).
    if (m_unitInBatch) {
        m_unitInBatch = false;
        NoteUnitPartlySent();
    }
    // The statement a write of the deployment's own went with, once the two
    // have gone together.
    std::size_t pairedStatement = batch.size();
    for (std::size_t at = 0; at < batch.size(); ++at) {
        const PendingMetaEntry& entry = batch[at];
        if (entry.IsInformation) {
            Information(entry.Title, entry.Message);
            continue;
        }
        if (sent || at == pairedStatement)
            continue;
        if (entry.Bookkeeping) {
            if (const MetaSqlResult result = m_dataAccess->ExecuteMetaSql(entry.Sql); !result.Succeeded)
                Trace(L"A unit's marker could not be written: " + result.Error);
            continue;
        }
        if (IsRowOfRefusedObject(entry.ObjectNumber, entry.RowOfObject)) {
            ReportUnwrittenRow(entry.Sql, entry.ObjectName, *entry.Context);
            continue;
        }
        if (entry.MakeAlone) {
            // The old row goes only with the new one, the statement queued
            // right after it: a parameter whose new row the repository
            // refuses keeps its old one, and the statement counts as failed
            // with the request's error.
            std::size_t next = at + 1;
            while (next < batch.size() && batch[next].IsInformation)
                ++next;
            if (next < batch.size() && !batch[next].MakeAlone && !batch[next].Bookkeeping) {
                CString error;
                const bool pairSent = m_dataAccess->ExecuteMetaBatch({entry.Sql, batch[next].Sql}, &error);
                if (pairSent || !error.empty()) {
                    pairedStatement = next;
                    if (!pairSent)
                        ReportFailedMetaStatement(batch[next].Sql, error, batch[next].ObjectName, *batch[next].Context);
                    continue;
                }
            }
            entry.MakeAlone();
            continue;
        }
        const MetaSqlResult result = m_dataAccess->ExecuteMetaSql(entry.Sql);
        if (!result.Succeeded) {
            ReportFailedMetaStatement(entry.Sql, result.Error, entry.ObjectName, *entry.Context);
            if (entry.ObjectRow)
                m_refusedObject = entry.ObjectNumber;
        }
    }
    if (takeKeys)
        TakePendingNewObjectKeys();
}

}  // namespace Orvalin::Deployment

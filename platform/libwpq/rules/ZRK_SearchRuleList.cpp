/*
 * Combines member rules into one AND or OR decision and carries the whole tree through copying,
 * storage and XML. Members enter through AddRule, which fixes their id and parent; Compile then
 * initialises them and builds m_compiled, a cost-ordered array of borrowed pointers into m_rules,
 * and Match walks that array. Because those pointers do not own anything, a change to the members
 * has to invalidate the compiled state, and Init must run again before the next evaluation. The
 * loading and copying paths build members one by one and empty the list when one of them fails.
 */
#include "rules/ZRK_SearchRuleList.h"

#include "ZRK_ConfigNode.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_ConfigSink.h"
#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "base/WPQ_Prefetch.h"
#include "base/WPQ_StackArray.h"
#include "rules/ZRK_SearchRuleFactory.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

ZRK_SearchRuleList::ZRK_SearchRuleList(WPQ_ConfigUser* userConfig)
    : ZRK_SearchRule(ZRK_RULE_NESTED), m_userConfig(userConfig), m_rules(1)
{
}

// The compiled array is not copied, since its pointers would refer to the source's members; the
// copy needs its own Init. The user configuration is shared as a plain pointer. A constructor
// cannot return a failure, so a failed member copy clears m_valid, which Clone checks.
ZRK_SearchRuleList::ZRK_SearchRuleList(const ZRK_SearchRuleList& other)
    : ZRK_SearchRule(other), m_userConfig(other.m_userConfig), m_rules(1)
{
    m_matchRequired = other.m_matchRequired;
    m_negative = other.m_negative;
    m_ruleLogic = other.m_ruleLogic;
    if (!CopyMembersFrom(other)) m_valid = 0;
}

ZRK_SearchRuleList& ZRK_SearchRuleList::operator=(const ZRK_SearchRuleList& other)
{
    // Without this test CopyMembersFrom would delete the members it is about to clone.
    if (this == &other) return *this;
    ZRK_SearchRule::operator=(other);
    m_userConfig = other.m_userConfig;
    m_matchRequired = other.m_matchRequired;
    m_negative = other.m_negative;
    m_ruleLogic = other.m_ruleLogic;
    if (!CopyMembersFrom(other)) m_valid = 0;
    return *this;
}

ZRK_SearchRuleList::~ZRK_SearchRuleList()
{
    ClearAll();
}

void ZRK_SearchRuleList::SetMatchRequired(int required)
{
    Invalidate();
    m_matchRequired = required ? 1 : 0;
    m_ruleLogic = m_matchRequired;
}

void ZRK_SearchRuleList::SetNegative(int negative)
{
    Invalidate();
    m_negative = negative ? 1 : 0;
}

void ZRK_SearchRuleList::SetRuleLogic(uint32_t logic)
{
    Invalidate();
    // The raw value is kept while the flag is normalised: logic 5 is stored as 5 and gives a
    // match-required flag of 1.
    m_ruleLogic = logic;
    m_matchRequired = logic != 0;
}

int ZRK_SearchRuleList::GetRule(uint32_t id, ZRK_SearchRule** rule) const
{
    ZRK_SearchRule* found = nullptr;
    if (!rule || !m_rules.GetItem(id, &found)) return 0;
    *rule = found;
    return 1;
}

// Ownership passes only on success: when this returns 0 the rule is not linked and the caller must
// still free it. A position equal to the count is accepted and means just after the last member.
int ZRK_SearchRuleList::AddRule(ZRK_SearchRule* rule, uint32_t position, uint32_t id)
{
    if (!rule) return 0;
    uint32_t count = m_rules.Count();
    if (position != 0xFFFFFFFF && position > count) return 0;
    uint32_t newId = id;
    int ok;
    if (id == 0xFFFFFFFF)
        ok =
            position == 0xFFFFFFFF ? m_rules.AddItemToTail(rule, &newId) : m_rules.AddItemByPos(rule, position, &newId);
    else
        ok = position == 0xFFFFFFFF ? m_rules.AddItemToTail(rule, id) : m_rules.AddItemByPos(rule, position, id);
    if (!ok) return 0;
    // Keep the counter above every id in use, so new rules never share an id
    // with one that was given explicitly.
    if (newId != 0xFFFFFFFF && newId >= m_rules.GetNextItemId()) m_rules.SetNextItemId(newId + 1);
    Invalidate();
    // The id and parent are written after linking, because newId may have been chosen by the list
    // and a refused rule should keep its old values.
    rule->SetRuleId(newId);
    rule->SetParent(this);
    return 1;
}

int ZRK_SearchRuleList::AddRule(ZRK_SearchRuleFactory* factory, uint32_t kind, ZRK_SearchRule** rule, uint32_t position,
                                uint32_t id)
{
    ZRK_SearchRule* created = nullptr;
    int ok = factory ? factory->NewRule(kind, &created) : ZRK_SearchRuleFactory::CreateRule(kind, &created);
    if (!ok) return 0;
    // A nested list takes over this list's user configuration before it is linked. The cast relies
    // on the factory returning a ZRK_SearchRuleList for the nested kind.
    if (kind == ZRK_RULE_NESTED) static_cast<ZRK_SearchRuleList*>(created)->m_userConfig = m_userConfig;
    if (!AddRule(created, position, id)) {
        // The list did not take the rule and the caller has not seen it yet, so it has to be freed
        // here.
        created->Destroy();
        return 0;
    }
    if (rule) *rule = created;
    return 1;
}

int ZRK_SearchRuleList::DeleteRule(uint32_t id)
{
    ZRK_SearchRule* rule = nullptr;
    if (!m_rules.DeleteItem(id, &rule)) return 0;
    // The compiled array may still point at the removed rule, so it is invalidated before the rule
    // is destroyed.
    Invalidate();
    ZRK_Object::DestroyObject(rule);
    return 1;
}

int ZRK_SearchRuleList::ClearAll()
{
    Invalidate();
    // The items stay alive while their values are destroyed, which keeps GetNext usable; Clear
    // drops the items afterwards.
    for (auto* item = m_rules.GetHead(); item; item = item->GetNext())
        ZRK_Object::DestroyObject(item->GetValue());
    m_rules.Clear();
    return 1;
}

int ZRK_SearchRuleList::CopyMembersFrom(const ZRK_SearchRuleList& other)
{
    ClearAll();
    for (auto* item = other.m_rules.GetHead(); item; item = item->GetNext()) {
        ZRK_SearchRule* copy = item->GetValue() ? item->GetValue()->Clone() : nullptr;
        // Passing the source's item id keeps ids stable across copies, so a dotted id finds the
        // corresponding rule in either list.
        if (!copy || !AddRule(copy, 0xFFFFFFFF, item->GetId())) {
            ZRK_Object::DestroyObject(copy);
            ClearAll();
            return 0;
        }
    }
    // The counter is copied as well, because AddRule raises it only past the ids still present. If
    // the source held 1, 2 and 5 and then lost 5, its counter is 6 while the remaining ids need
    // just 3; without this line the copy could hand out 5 again.
    m_rules.SetNextItemId(other.m_rules.GetNextItemId());
    return 1;
}

int ZRK_SearchRuleList::CopyParameters(const ZRK_SearchRule* other)
{
    ZRK_SearchRule::CopyParameters(other);
    // A source of another rule type has no members or list flags to give, so the base parameters
    // are enough and the existing members stay.
    if (!other || other->GetRuleType() != ZRK_RULE_NESTED) return 1;
    const auto* list = static_cast<const ZRK_SearchRuleList*>(other);
    // The flags can be written directly, without the setters, because CopyMembersFrom begins with
    // ClearAll, which invalidates the compiled state.
    m_matchRequired = list->m_matchRequired;
    m_negative = list->m_negative;
    m_ruleLogic = list->m_ruleLogic;
    return CopyMembersFrom(*list);
}

int ZRK_SearchRuleList::SetContent(ZRK_SearchRuleList* other)
{
    if (!other) return 0;
    // Copying from itself would clear the members before they could be read.
    if (other == this) return 1;
    return CopyParameters(other);
}

ZRK_SearchRule* ZRK_SearchRuleList::Clone() const
{
    auto* copy = new (std::nothrow) ZRK_SearchRuleList(*this);
    if (copy && !copy->IsValidObject()) {
        copy->Destroy();
        return nullptr;
    }
    // The clone belongs to the caller and is in no list yet; AddRule sets a parent once it is
    // linked.
    if (copy) copy->SetParent(nullptr);
    return copy;
}

void ZRK_SearchRuleList::DropCompiled()
{
    m_compiled.clear();
}

// Initialises the members with this list's user configuration and collects them for Match. One
// invalid member fails the whole list, and the message carries that member's description.
int ZRK_SearchRuleList::Compile(char* error, size_t size)
{
    m_compiled.clear();
    m_cost = 0;
    for (auto* item = m_rules.GetHead(); item; item = item->GetNext()) {
        ZRK_SearchRule* rule = item->GetValue();
        if (!rule || !rule->Init(nullptr, m_userConfig, nullptr)) {
            char description[ZRK_NAME_SIZE] = "";
            if (rule) rule->BuildDescription(description, sizeof description);
            ZRK_Format(error, size, "Invalid rule - %s", description);
            // Members gathered before the failure are dropped, so no partly built array remains.
            m_compiled.clear();
            return 0;
        }
        m_compiled.push_back(rule);
        // A list costs as much as its dearest member: costs 1 and 5 give 5. An enclosing list
        // therefore places a nested list with one expensive rule behind its cheap rules. The
        // stable sort below keeps list order among equal costs.
        m_cost = std::max(m_cost, rule->GetCost());
    }
    // Cheap members first: the outcome does not depend on the order, and a
    // file is often decided before any content is read.
    std::stable_sort(m_compiled.begin(), m_compiled.end(),
                     [](const ZRK_SearchRule* a, const ZRK_SearchRule* b) { return a->GetCost() < b->GetCost(); });
    return 1;
}

int ZRK_SearchRuleList::Init(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params)
{
    // Stored before the base Init, since Compile hands m_userConfig on to the members. A null
    // argument keeps the configuration given earlier.
    if (userConfig) m_userConfig = userConfig;
    return ZRK_SearchRule::Init(config, userConfig, params);
}

// Returns 1 for a match, 0 for none and -1 when the answer is lost to an error. AND stops at the
// first member that misses, OR at the first that hits.
int ZRK_SearchRuleList::Match(const WPQ_FileView& file, WPQ_MatchState& state) const
{
    const bool all = m_ruleLogic != 0;
    for (const ZRK_SearchRule* rule : m_compiled) {
        // A member changed since the last Init is not ready; it is reported as an error instead of
        // being run on stale compiled state.
        int outcome = rule->IsReady() ? rule->Match(file, state) : (state.err = ZRK_ERR_INVALID_ARG, -1);
        // The outcome is reduced to true or false before the inversion, so a negative list turns 1
        // into a miss and 0 into a hit. A failure is filtered out first; otherwise the inversion
        // would turn an unreadable file into a match.
        bool hit = outcome < 0 ? false : ((outcome != 0) != (m_negative != 0));
        if (all && !hit) return outcome < 0 ? -1 : 0;
        if (!all && hit) return 1;
    }
    // The loop has not run for an empty list, and the last line would give 0 under OR, so the
    // match is returned explicitly.
    if (m_compiled.empty()) return 1;
    // An OR list goes on after a failed member, as a later one may still hit. With outcomes -1 and
    // 1 it has already returned 1; with -1 and 0 it gets here and reports the error, because the
    // failed member might have decided otherwise.
    if (!all && state.err) return -1;
    return all ? 1 : 0;
}

int ZRK_SearchRuleList::Evaluate(const WPQ_FileView* file, ZRK_Event* stop, uint32_t, uint32_t* err) const
{
    if (!file || !m_ready) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    // The state is local to the call, so concurrent evaluations of one list do not share error or
    // stop data.
    WPQ_MatchState state;
    state.stop = stop;
    int outcome = Match(*file, state);
    // An error is reported only for a negative outcome, so a failed member that did not affect the
    // result yields 0. A failure that left no code becomes ZRK_ERR_INTERNAL, which keeps it
    // distinguishable from a plain mismatch.
    if (err) *err = outcome < 0 ? (state.err ? state.err : ZRK_ERR_INTERNAL) : 0;
    return outcome > 0 ? 1 : 0;
}

uint32_t ZRK_SearchRuleList::GetInfoFlags() const
{
    uint32_t flags = 0;
    // The result is the union over the members, nested lists included, because whichever of them
    // runs must find its file data loaded. It reads m_rules and so works before Init.
    for (auto* item = m_rules.GetHead(); item; item = item->GetNext())
        if (item->GetValue()) item->GetValue()->GetFileInfoFlags(&flags);
    return flags;
}

void ZRK_SearchRuleList::GetFileInfoFlags(uint32_t* flags)
{
    if (flags) *flags |= GetInfoFlags();
}

int ZRK_SearchRuleList::IsForDirsOnly()
{
    // An empty list admits files too, so it cannot count as directories only; without this test
    // the loop would fall through to 1.
    if (m_rules.Count() == 0) return 0;
    for (auto* item = m_rules.GetHead(); item; item = item->GetNext())
        if (!item->GetValue() || !item->GetValue()->IsForDirsOnly()) return 0;
    return 1;
}

int ZRK_SearchRuleList::IsValid(char* buffer, uint32_t size)
{
    for (auto* item = m_rules.GetHead(); item; item = item->GetNext())
        if (!item->GetValue() || !item->GetValue()->IsValid(buffer, size)) return 0;
    // On failure the buffer keeps whatever the failing member put there; on success it is emptied
    // so no old message survives.
    if (buffer && size) buffer[0] = '\0';
    return 1;
}

// The negation is written per member, as Match applies it: a negative OR list of A and B reads
// "NOT (A) OR NOT (B)".
int ZRK_SearchRuleList::BuildDescription(char* buffer, uint32_t size)
{
    if (!buffer || size == 0) return 0;
    std::string out;
    const char* glue = m_ruleLogic ? " AND " : " OR ";
    char member[ZRK_PATH_SIZE];
    for (auto* item = m_rules.GetHead(); item; item = item->GetNext()) {
        if (!out.empty()) out += glue;
        member[0] = '\0';
        if (item->GetValue()) item->GetValue()->BuildDescription(member, sizeof member);
        if (m_negative) out += "NOT ";
        out += '(';
        out += member;
        out += ')';
    }
    if (out.empty()) out = "All Files";
    return ZRK_StrnCpy(buffer, out.c_str(), size);
}

// Resolves a dotted path such as "R.3.7", where length is the part already consumed. Starting from
// 0, "R" is this list and length becomes 1; "3" picks the member with id 3, which is called with
// length 3; if that is a nested list, it picks its member 7 and passes 5, the full length. The
// numbers are item ids, not positions.
int ZRK_SearchRuleList::GetRuleById(const char* id, uint32_t length, ZRK_SearchRule** rule)
{
    if (!id || !rule) return 0;
    size_t total = strlen(id);
    if (length == 0) {
        if (id[0] != 'R') return 0;
        length = 1;
    }
    if (length == total) {
        *rule = this;
        return 1;
    }
    if (length > total || id[length] != '.') return 0;
    const char* start = id + length + 1;
    char* end = nullptr;
    // strtoul would also accept leading spaces or a sign, so the first character has to be a
    // digit.
    if (*start < '0' || *start > '9') return 0;
    // strtoul reports overflow through errno and leaves it alone on success, so it is cleared
    // first. The range test below matters where unsigned long is wider than 32 bits.
    errno = 0;
    unsigned long value = strtoul(start, &end, 10);
    if (errno || value > 0xFFFFFFFFUL || (*end != '\0' && *end != '.')) return 0;
    ZRK_SearchRule* member = nullptr;
    if (!GetRule(static_cast<uint32_t>(value), &member)) return 0;
    return member->GetRuleById(id, static_cast<uint32_t>(end - id), rule);
}

// Writes the base parameters, the three list flags and then one "Rule" object per member,
// recursing into nested lists. A failure returns at once, leaving the sink with what was written
// so far.
int ZRK_SearchRuleList::Serialize(ZRK_ConfigSink& sink)
{
    if (!ZRK_SearchRule::Serialize(sink)) return 0;
    if (!sink.AddField("MatchRequired", m_matchRequired) || !sink.AddField("Negative", m_negative) ||
        !sink.AddField("RuleLogic", m_ruleLogic))
        return 0;
    for (auto* item = m_rules.GetHead(); item; item = item->GetNext()) {
        if (!sink.BeginObject("Rule") || !item->GetValue() || !item->GetValue()->Serialize(sink) || !sink.EndObject())
            return 0;
    }
    return 1;
}

void ZRK_SearchRuleList::PrefetchImage() const
{
    ZRK_SearchRule::PrefetchImage();
    WPQ_Prefetch(&m_matchRequired);
    WPQ_Prefetch(&m_rules);
}

int ZRK_SearchRuleList::Deserialize(ZRK_ConfigNode object)
{
    if (!object) return 0;
    // The parameters and the list's own fields, in the order Serialize
    // writes them, found in one walk.
    size_t parameters = 0;
    const char* const* parameterNames = ParameterNames(&parameters);
    enum { kRequired, kNegative, kLogic, kOwnCount };
    static const char* const kOwnNames[kOwnCount] = {"MatchRequired", "Negative", "RuleLogic"};
    // The base parameters take the first slots and the list's own fields follow, so ReadParameters
    // can use found from its start and own begins at index parameters.
    const size_t total = parameters + kOwnCount;
    WPQ_StackArray<const char*, 16> names(total);
    std::copy(parameterNames, parameterNames + parameters, names.Data());
    std::copy(kOwnNames, kOwnNames + kOwnCount, names.Data() + parameters);
    WPQ_StackArray<ZRK_ConfigNode, 16> found(total);
    object.FindEach(names.Data(), total, found.Data());
    if (!ReadParameters(found.Data())) return 0;
    const ZRK_ConfigNode* own = found.Data() + parameters;
    // This also invalidates the compiled state, which is why m_negative can be assigned directly
    // below.
    ClearAll();
    int required = m_matchRequired;
    uint32_t logic = m_ruleLogic;
    int negative = m_negative;
    own[kNegative].GetNumber(&negative);
    m_negative = negative ? 1 : 0;
    if (own[kRequired].GetNumber(&required)) SetMatchRequired(required);
    // The logic is applied last and wins over a conflicting flag: MatchRequired 1 with RuleLogic 0
    // ends as OR with the flag at 0.
    if (own[kLogic].GetNumber(&logic)) SetRuleLogic(logic);
    // The rules are the children no name above claimed: when the walk found
    // a field for every child, there is none, and no second walk is made
    // (most lists of a command list hold no rule).
    size_t claimed = 0;
    for (size_t i = 0; i < total; ++i)
        claimed += found[i] ? 1 : 0;
    if (claimed == object.ChildCount()) return 1;
    for (ZRK_ConfigNode child = object.FirstChild(); child; child = child.Next()) {
        if (!child.IsObject() || !child.HasName("Rule")) continue;
        uint32_t kind = 0xFFFFFFFF;
        // AddRule takes 0xFFFFFFFF as a request for the list's next id, so that is the starting
        // value for a rule stored without one.
        uint32_t id = 0xFFFFFFFF;
        ZRK_SearchRule* rule = nullptr;
        child.GetField("RuleType", &kind);
        child.GetField("RuleId", &id);
        // The rule is filled before it is linked, so in each failing case it is still outside the
        // list and is freed separately from the members.
        if (!ZRK_SearchRuleFactory::CreateRule(kind, &rule) || !rule->Deserialize(child) ||
            !AddRule(rule, 0xFFFFFFFF, id)) {
            ZRK_Object::DestroyObject(rule);
            ZRK_GetReportFunction(__FILE__, __LINE__)(
                ZRK_LEVEL_ERROR, "ZRK_SearchRuleList::Deserialize: invalid rule of type %" PRIu32, kind);
            ClearAll();
            return 0;
        }
    }
    return 1;
}

int ZRK_SearchRuleList::ExportXml(pugi::xml_node& parent)
{
    pugi::xml_node node = parent.append_child("RuleList");
    if (!node) return 0;
    node.append_attribute("RuleId") = m_ruleId;
    node.append_attribute("RuleName") = m_ruleName;
    // The match-required flag is not exported, since ImportXml derives it from RuleLogic through
    // SetRuleLogic.
    node.append_attribute("RuleLogic") = m_ruleLogic;
    node.append_attribute("Negative") = m_negative;
    for (auto* item = m_rules.GetHead(); item; item = item->GetNext())
        if (!item->GetValue() || !item->GetValue()->ExportXml(node)) return 0;
    return 1;
}

int ZRK_SearchRuleList::ImportXml(const pugi::xml_node& element)
{
    return ImportXml(element, nullptr);
}

int ZRK_SearchRuleList::ImportXml(const pugi::xml_node& element, ZRK_SearchRuleFactory* factory)
{
    if (!element || strcmp(element.name(), "RuleList") != 0) return 0;
    ClearAll();
    if (!SetRuleName(element.attribute("RuleName").value())) return 0;
    if (pugi::xml_attribute a = element.attribute("RuleId")) m_ruleId = a.as_uint(0xFFFFFFFF);
    // Missing attributes fall back to the defaults of a new list, AND and not negative, rather
    // than to the values held before the import.
    SetRuleLogic(element.attribute("RuleLogic").as_uint(1));
    SetNegative(element.attribute("Negative").as_int(0));
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        bool nested = strcmp(child.name(), "RuleList") == 0;
        uint32_t kind = nested ? ZRK_RULE_NESTED : child.attribute("RuleType").as_uint(0xFFFFFFFF);
        // Elements of other names are skipped, not treated as errors.
        if (!nested && strcmp(child.name(), "Rule") != 0) continue;
        ZRK_SearchRule* rule = nullptr;
        // The factory is also passed down to nested lists, so rules at each depth come from the
        // same source; the one-argument overload would switch to the built-in catalogue.
        int ok = factory ? factory->NewRule(kind, &rule) : ZRK_SearchRuleFactory::CreateRule(kind, &rule);
        if (ok)
            ok = nested ? static_cast<ZRK_SearchRuleList*>(rule)->ImportXml(child, factory) : rule->ImportXml(child);
        if (ok) ok = AddRule(rule, 0xFFFFFFFF, child.attribute("RuleId").as_uint(0xFFFFFFFF));
        if (!ok) {
            ZRK_Object::DestroyObject(rule);
            ClearAll();
            return 0;
        }
    }
    return 1;
}

#pragma once
// A rule made of rules: its member rules (simple rules and nested lists)
// combine by the rule logic, 0 OR (any member) and anything else AND (every
// member); a new list is AND. The match-required flag is the same choice seen
// as "every member is required": setting either one sets the other (1 and
// AND go together), so callers that use either accessor agree. The negative flag inverts each member's outcome before
// they combine, so a negative AND list admits the files that match none of its rules, and a negative OR list those that
// miss at least one. An empty list admits every file.
//
// Ownership: the list owns its member rules; each member's parent is the
// list, and its rule id is its item id in the member list. Copies are deep
// (every member is cloned), so a copy and its source may both be destroyed.
//
// Evaluation: Init compiles every member once and orders them by cost (rules
// on metadata first, content last); DoProcess, Evaluate and Match then read
// only compiled state, allocate nothing, and may run on many threads at once
// over one initialised list. Any change to the list or a member needs a new
// Init. A member that cannot be evaluated (an unreadable file) counts as not
// matching, whatever the negative flag, and its error is handed back.
#include "ZRK_List.h"
#include "rules/ZRK_SearchRule.h"

#include <vector>

class ZRK_SearchRuleFactory;

class ZRK_SearchRuleList : public ZRK_SearchRule
{
  public:
    explicit ZRK_SearchRuleList(WPQ_ConfigUser* userConfig = nullptr);
    ZRK_SearchRuleList(const ZRK_SearchRuleList& other);
    ZRK_SearchRuleList& operator=(const ZRK_SearchRuleList& other);
    ~ZRK_SearchRuleList() override;

    int GetMatchRequired() const { return m_matchRequired; }
    void SetMatchRequired(int required);
    int IsNegative() const { return m_negative; }
    void SetNegative(int negative);
    uint32_t GetRuleLogic() const { return m_ruleLogic; }
    void SetRuleLogic(uint32_t logic);
    const char* GetRuleLogicDescr() const { return m_ruleLogic == 0 ? "OR" : "AND"; }

    ZRK_List<ZRK_SearchRule*>* GetRuleList() { return &m_rules; }
    uint32_t GetRuleCount() const { return m_rules.Count(); }
    // The member whose item id is id (first from the head); 1, else 0.
    int GetRule(uint32_t id, ZRK_SearchRule** rule) const;

    // Creates a rule of kind through the factory (null: the built-in
    // catalogue) and links it at position (0xFFFFFFFF: the tail) with id
    // (0xFFFFFFFF: the list's next id). The new rule is returned; the list
    // owns it. 0 for an unknown kind, a position past the end or no memory.
    int AddRule(ZRK_SearchRuleFactory* factory, uint32_t kind, ZRK_SearchRule** rule, uint32_t position, uint32_t id);
    // Links a rule that the caller made; the list takes it on 1.
    int AddRule(ZRK_SearchRule* rule, uint32_t position, uint32_t id);
    // Removes and deletes the member of that id; 0 when there is none.
    int DeleteRule(uint32_t id);
    // Position of the member of that id, or 0xFFFFFFFF.
    uint32_t GetRulePos(uint32_t id) const { return m_rules.GetItemPos(id); }
    // Deletes every member.
    int ClearAll();
    // Makes this list a deep copy of other's flags and members (its own id,
    // name and parent stay). 0 when a member cannot be copied (the list is
    // then empty).
    int SetContent(ZRK_SearchRuleList* other);
    ZRK_SearchRule* Clone() const override;
    int CopyParameters(const ZRK_SearchRule* other) override;

    // Evaluates an initialised list on a file: 1 the file matches, 0 it does
    // not or could not be evaluated (then err is non-zero).
    int Evaluate(const WPQ_FileView* file, ZRK_Event* stop, uint32_t flags, uint32_t* err) const;

    int BuildDescription(char* buffer, uint32_t size) override;
    int GetRuleById(const char* id, uint32_t length, ZRK_SearchRule** rule) override;
    int Init(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params) override;
    using ZRK_SearchRule::Init;
    using ZRK_SearchRule::Serialize;
    int Serialize(ZRK_ConfigSink& sink) override;
    // Starts loading what Serialize reads first: the list's own part (its
    // members are read one after another).
    void PrefetchImage() const;
    using ZRK_SearchRule::Deserialize;
    int Deserialize(ZRK_ConfigNode object) override;
    // XML: an element "RuleList" with the list's flags as attributes and one
    // child element per member ("Rule" or a nested "RuleList").
    int ImportXml(const pugi::xml_node& element) override;
    int ImportXml(const pugi::xml_node& element, ZRK_SearchRuleFactory* factory);
    int ExportXml(pugi::xml_node& parent) override;
    void GetFileInfoFlags(uint32_t* flags) override;
    int IsValid(char* buffer, uint32_t size) override;
    int IsForDirsOnly() override;
    int Match(const WPQ_FileView& file, WPQ_MatchState& state) const override;
    uint32_t GetCost() const override { return m_cost; }

  protected:
    int Compile(char* error, size_t size) override;
    void DropCompiled() override;
    uint32_t GetInfoFlags() const override;

  private:
    int CopyMembersFrom(const ZRK_SearchRuleList& other);

    WPQ_ConfigUser* m_userConfig;
    int m_matchRequired = 1;
    int m_negative = 0;
    uint32_t m_ruleLogic = 1;
    ZRK_List<ZRK_SearchRule*> m_rules;
    std::vector<const ZRK_SearchRule*> m_compiled; // members in evaluation order, built by Init
    uint32_t m_cost = 0;
};

// The intrusive child list: order, links and count after every kind of change.
#include "ZRK_ConfigObj.h"
#include "ZRK_Field.h"
#include "ZRK_FieldList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

// Puts ZRK_FieldList through moves, inserts, deletions and lookups, and compares the names from
// head to tail after each change. Named makes fields on the heap, and a field added to the list
// belongs to it: deleting, clearing and the list's destructor free it, while removing hands it
// back to the caller. Names doubles as a consistency check, so nearly every comparison also
// verifies the links in both directions.
ZRK_Field* Named(const char* name)
{
    ZRK_Field* f = new ZRK_Field(name);
    return f;
}

// The names from head to tail ("-" for a nameless field), after checking
// that the backward links, the tail and the count agree with the forward walk.
std::string Names(const ZRK_FieldList& list)
{
    std::string forward;
    uint32_t count = 0;
    // Trails the walk by one field. It is null at the head, so the head's back link must be null,
    // and after the loop it is the expected tail, or null for an empty list.
    const ZRK_Field* last = nullptr;
    for (const ZRK_Field* f = list.GetHead(); f; f = f->GetNext()) {
        EXPECT_EQ(f->GetPrev(), last) << "broken back link";
        forward += f->GetName() ? f->GetName() : "-";
        last = f;
        ++count;
    }
    EXPECT_EQ(list.GetTail(), last);
    EXPECT_EQ(list.Count(), count);
    return forward;
}

// Starts each test with a, b and c at positions 0, 1 and 2. SetUp only appends, so calling it
// again on a list in use needs a Clear first.
struct ListFixture : ::testing::Test {
    ZRK_FieldList list;
    void SetUp() override
    {
        for (const char* n : {"a", "b", "c"})
            list.AddItemToTail(Named(n));
    }
};

} // namespace

TEST_F(ListFixture, MovesAndInsertsKeepLinksAndCount)
{
    struct Case {
        const char* what;
        // Takes the list as an argument and looks up its reference fields when it runs. A field
        // pointer fetched while the table is built would dangle, because the list is rebuilt
        // before each case.
        std::function<int(ZRK_FieldList&)> op;
        int result;
        const char* after;
    };
    // A move that has nowhere to go, such as up on the head, still returns 1 and changes nothing;
    // 0 is for a name that is unknown or null. Positions count from zero, so 2 deletes "c" and 3
    // is past the end.
    Case cases[] = {
        {"to head", [](ZRK_FieldList& l) { return l.MoveItemToHead("c"); }, 1, "cab"},
        {"to head of head", [](ZRK_FieldList& l) { return l.MoveItemToHead("a"); }, 1, "abc"},
        {"to tail", [](ZRK_FieldList& l) { return l.MoveItemToTail("a"); }, 1, "bca"},
        {"to tail of tail", [](ZRK_FieldList& l) { return l.MoveItemToTail("c"); }, 1, "abc"},
        {"up", [](ZRK_FieldList& l) { return l.MoveItemUp("c"); }, 1, "acb"},
        {"up to head", [](ZRK_FieldList& l) { return l.MoveItemUp("b"); }, 1, "bac"},
        {"up on head", [](ZRK_FieldList& l) { return l.MoveItemUp("a"); }, 1, "abc"},
        {"down", [](ZRK_FieldList& l) { return l.MoveItemDown("a"); }, 1, "bac"},
        {"down to tail", [](ZRK_FieldList& l) { return l.MoveItemDown("b"); }, 1, "acb"},
        {"down on tail", [](ZRK_FieldList& l) { return l.MoveItemDown("c"); }, 1, "abc"},
        {"move unknown",
         [](ZRK_FieldList& l) {
             // The sum is zero only if all four calls refuse, given that they answer 0 or 1.
             return l.MoveItemUp("x") + l.MoveItemDown("x") + l.MoveItemToHead("x") + l.MoveItemToTail("x");
         },
         0, "abc"},
        {"move null", [](ZRK_FieldList& l) { return l.MoveItemUp(nullptr); }, 0, "abc"},
        {"to head add", [](ZRK_FieldList& l) { return l.AddItemToHead(Named("z")); }, 1, "zabc"},
        {"before head", [](ZRK_FieldList& l) { return l.InsertItemBefore(Named("z"), l.GetHead()); }, 1, "zabc"},
        {"before middle", [](ZRK_FieldList& l) { return l.InsertItemBefore(Named("z"), l.GetListItem("b")); }, 1,
         "azbc"},
        {"after tail", [](ZRK_FieldList& l) { return l.InsertItemAfter(Named("z"), l.GetTail()); }, 1, "abcz"},
        {"after middle", [](ZRK_FieldList& l) { return l.InsertItemAfter(Named("z"), l.GetListItem("b")); }, 1, "abzc"},
        {"insert null ref",
         [](ZRK_FieldList& l) {
             return l.InsertItemAfter(nullptr, l.GetTail()) + l.InsertItemBefore(nullptr, l.GetHead());
         },
         0, "abc"},
        {"delete head", [](ZRK_FieldList& l) { return l.DeleteHeadItem(); }, 1, "bc"},
        {"delete tail", [](ZRK_FieldList& l) { return l.DeleteTailItem(); }, 1, "ab"},
        {"delete middle by name", [](ZRK_FieldList& l) { return l.DeleteItem("b"); }, 1, "ac"},
        {"delete unknown", [](ZRK_FieldList& l) { return l.DeleteItem("x") + l.DeleteItem(nullptr); }, 0, "abc"},
        {"delete by pos", [](ZRK_FieldList& l) { return l.DeleteItemByPos(2); }, 1, "ab"},
        {"delete past end", [](ZRK_FieldList& l) { return l.DeleteItemByPos(3); }, 0, "abc"},
        {"delete given", [](ZRK_FieldList& l) { return l.DeleteListItem(l.GetListItem("b")); }, 1, "ac"},
        {"delete null", [](ZRK_FieldList& l) { return l.DeleteListItem(nullptr); }, 0, "abc"},
        {"clear", [](ZRK_FieldList& l) { return l.Clear(); }, 1, ""},
    };
    for (const Case& c : cases) {
        // Frees what the previous case left, and on the first round the fields of the fixture's
        // own SetUp. Without it the new a, b and c would follow the old ones.
        list.Clear();
        SetUp();
        EXPECT_EQ(c.op(list), c.result) << c.what;
        EXPECT_EQ(Names(list), c.after) << c.what;
    }
}

TEST_F(ListFixture, EmptyingFromEitherEndResetsHeadAndTail)
{
    EXPECT_EQ(list.DeleteHeadItem(), 1);
    EXPECT_EQ(list.DeleteTailItem(), 1);
    // After a and c only b is left, which is head and tail at once, so this deletion has to reset
    // both pointers.
    EXPECT_EQ(list.DeleteHeadItem(), 1);
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_EQ(list.DeleteHeadItem(), 0);
    EXPECT_EQ(list.DeleteTailItem(), 0);
    // A marker that is compared but never dereferenced. It shows that a failed GetHeadItem leaves
    // the caller's pointer as it was.
    ZRK_Field* head = reinterpret_cast<ZRK_Field*>(0x1);
    EXPECT_EQ(list.GetHeadItem(&head), 0);
    EXPECT_EQ(head, reinterpret_cast<ZRK_Field*>(0x1));
    // An add after emptying would link to a freed field if a stale tail had been kept.
    EXPECT_EQ(list.AddItemToTail(Named("x")), 1);
    EXPECT_EQ(Names(list), "x");
    EXPECT_EQ(list.GetHead(), list.GetTail());
}

TEST_F(ListFixture, LookupsTakeTheFirstExactMatch)
{
    ZRK_Field* second = Named("b");
    list.AddItemToTail(second);
    list.AddItemToTail(new ZRK_Field()); // no name: must not trip a lookup
    list.AddItemToTail(Named(""));
    // Six fields although five characters show: the nameless one at position 4 gives "-", and the
    // one at position 5 has an empty name that adds nothing.
    EXPECT_EQ(Names(list), "abcb-");

    ZRK_Field* found = nullptr;
    ASSERT_EQ(list.GetItem("b", &found), 1);
    EXPECT_EQ(found, list.GetListItemByPos(1));
    EXPECT_NE(found, second);
    EXPECT_EQ(list.GetItem("B", &found), 0) << "names are case-sensitive";
    // Only the whole name counts; a shared first letter is not a match.
    EXPECT_EQ(list.GetItem("bb", &found), 0);
    EXPECT_EQ(list.GetItem(nullptr, &found), 0);
    // The nameless field stands before the tail, so this also shows that a missing name does not
    // match an empty one.
    EXPECT_EQ(list.GetListItem(""), list.GetTail()) << "an empty name is a name";
    EXPECT_EQ(list.IsItemValid(""), 0) << "but IsItemValid refuses it";
    EXPECT_EQ(list.IsItemValid(nullptr), 0);
    EXPECT_EQ(list.IsItemValid("c"), 1);

    EXPECT_STREQ(list.GetNameByPos(2), "c");
    // Null has two meanings here: position 4 holds a field without a name, and position 6 lies
    // past the end.
    EXPECT_EQ(list.GetNameByPos(4), nullptr);
    EXPECT_EQ(list.GetNameByPos(6), nullptr);
    found = nullptr;
    EXPECT_EQ(list.GetItemByPos(6, &found), 0);
    EXPECT_EQ(found, nullptr);
}

TEST_F(ListFixture, RemoveHandsTheFieldOverUnlinked)
{
    // Fetched before the removal, because RemoveItem returns a status and not the field.
    ZRK_Field* b = list.GetListItem("b");
    ASSERT_EQ(list.RemoveItem("b"), 1);
    EXPECT_EQ(Names(list), "ac");
    EXPECT_EQ(b->GetNext(), nullptr);
    EXPECT_EQ(b->GetPrev(), nullptr);
    EXPECT_STREQ(b->GetName(), "b") << "a removed field stays alive";
    EXPECT_EQ(list.RemoveItem("b"), 0);
    ZRK_Field* c = list.GetTail();
    // Here c is the tail, so the list must step its tail back to a, which Names checks.
    EXPECT_EQ(list.RemoveListItem(c), 1);
    EXPECT_EQ(Names(list), "a");
    EXPECT_EQ(list.RemoveListItem(nullptr), 0);
    // Removed fields are no longer the list's to free, so the test deletes both; a goes with the
    // list.
    delete b;
    delete c;
}

TEST(FieldListClear, FreesSubtreesOfAnyShape)
{
    // Objects inside objects inside the list: Clear and the destructor free
    // them all (ASan reports any leak or double free).
    ZRK_FieldList list;
    for (int i = 0; i < 3; ++i) {
        ZRK_ConfigObj* o = new ZRK_ConfigObj("o");
        // AddConfigObj returns the new child, so the chain nests q in p in o and the field lands
        // in q, three levels down.
        o->AddConfigObj("p")->AddConfigObj("q")->AddField("f", i, 0);
        o->AddField("g", "x", 0);
        // The list holds the object as a plain ZRK_Field pointer, so freeing it must still reach
        // the object's own children.
        list.AddItemToTail(o);
        list.AddItemToTail(Named("plain"));
    }
    // Frees the first object with its whole subtree and leaves its "plain" neighbour as the new
    // head.
    EXPECT_EQ(list.DeleteItemByPos(0), 1);
    EXPECT_EQ(Names(list), "plainoplainoplain");
    EXPECT_EQ(list.Clear(), 1);
    EXPECT_EQ(Names(list), "");
    list.AddItemToTail(new ZRK_ConfigObj("left for the destructor"));
}

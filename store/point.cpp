// point.cpp: the measurement point of a measurement (see point.h).
#include "store/point.h"

#include "db/database.h"
#include "db/node.h"
#include "display/language.h"
#include "gui/infoscreen.h"
#include "gui/navigation.h"
#include "gui/popup.h"
#include "state/measurement.h"
#include "store/kinds.h"
#include "store/store.h"

#include "design_ids.h"

#include <cinttypes>
#include <cstdio>

namespace store_point {

namespace {

// Finds the point a measurement belongs to beneath a route tree node, creates it when the kind
// allows that, and explains failures in a box of up to four lines. InsertEP2nodetree runs the
// whole path: it checks the kind, looks the point up, creates it if needed, looks again, reads the
// point and passes it on for storing. The record on hand must be filled beforehand, since the
// sensor code comes from it.
constexpr const char* FALLBACK_NAME = "QORDANode";

const char* text(GuiTextRef t) { return GuiLib_StructureText(t); }

// Passing the text through "%s" keeps a percent sign in a translation from being read as a format.
// The array reference carries the size, so longer text is cut at 39 characters.
void cut(char (&out)[LINE_CHARS + 1], const char* t) { snprintf(out, sizeof out, "%s", t); }

}  // namespace

// The softid of the record the measurement on hand is in (the basic
// record for a type without a kind).
uint32_t softid_on_hand()
{
    const MeasurementKind* kind = measurement_kind(CurrentMeasurementType);
    return kind ? kind->softid() : current_meas.mes_softid;
}

// "Measurement type <n> with sId 0x<softid>", at most 39 characters.
void kind_line(char (&out)[LINE_CHARS + 1])
{
    // Four is the minimum width: 0x2a prints as 0x002a, and a longer code keeps all its digits if
    // the line has room.
    snprintf(out, sizeof out, "%s %d %s 0x%04x", text(GuiText_MeasurementTypeText),
             static_cast<int>(CurrentMeasurementType), text(GuiText_WithSid), softid_on_hand());
}

// "<text> <node id>", at most 39 characters.
void text_and_id(char (&out)[LINE_CHARS + 1], const char* t, int64_t id)
{
    // The id comes last and is what gets cut: a text of 30 characters leaves room for 8 digits.
    snprintf(out, sizeof out, "%s %" PRId64, t, id);
}

// A failure box that stays until a key; the route tree is its return screen.
void failure_box(const char* l1, const char* l2, const char* l3, const char* l4)
{
    set_return_menu(NodeTreeMenu, nav.smenu);
    InfoScreen_CreateMessageMenu(l1, l2, l3, l4, "", "", 1);
}

void lookup_failed(int64_t node_id)
{
    char l1[LINE_CHARS + 1], l2[LINE_CHARS + 1];
    text_and_id(l1, text(GuiText_StoringForParentNode), node_id);
    kind_line(l2);
    failure_box(l1, l2, text(GuiText_LookupMeasNodeNotFound), text(GuiText_MeasurementStoreFailed));
}

// Creates the point of the softid under a node without tree children.
// true when the action goes on to look the point up.
bool create_point(int64_t node_id, uint32_t softid, bool from_template, const MeasureNode* templ)
{
    char l1[LINE_CHARS + 1], l2[LINE_CHARS + 1];
    if (scanForChildTreeNodes(node_id, activeDbPath) != 0) {
        failure_box("", text(GuiText_TreeNodeHasTreeChilds), text(GuiText_CannotCreateMeasNodeHere),
                    text(GuiText_MeasurementStoreFailed));
        return false;
    }
    int rc;
    db_failure_reset();
    if (from_template) {
        printf("created epnode\n");
        // templ is dereferenced only on this branch, so it may be null when from_template is
        // false.
        rc = createEPNode_survey(node_id, FALLBACK_NAME, softid, CurrentMeasurementType, *templ, activeDbPath);
    } else {
        rc = createEPNodeForSensor(node_id, FALLBACK_NAME, softid, CurrentMeasurementType, activeDbPath);
    }
    // Only -2 and -1 end the attempt here. After any other result, InsertEP2nodetree's second
    // lookup decides whether there is a point.
    if (rc == -2 || rc == -1) {
        cut(l1, text(rc == -2 ? GuiText_UnsupportedMeasNodeCreation : GuiText_InvalidMeasNodeCreation));
        kind_line(l2);
        if (rc == -1 && Store_LastWriteFull())
            failure_box(l1, l2, text(GuiText_MemoryFull), text(GuiText_MeasurementStoreFailed));
        else
            failure_box(l1, l2, " ", " ");
        return false;
    }
    return true;
}

}  // namespace store_point

using namespace store_point;

int32_t InsertEP2nodetree(int32_t type, int64_t node_id, MeasureNode templ)
{
    const MeasurementKind* kind = measurement_kind(static_cast<MeasurementType>(type));
    if (!kind || !kind->creates_point) {
        char l2[LINE_CHARS + 1];
        snprintf(l2, sizeof l2, "%s %d %s", text(GuiText_MeasurementTypeText), type, text(GuiText_NotSupported));
        failure_box("", l2, text(GuiText_NoAutoMeasNodeCreation), text(GuiText_MeasurementStoreFailed));
        return -1;
    }
    // Read directly, because the kinds with creates_point, USBasic and Accelero, both live in
    // current_meas. softid_on_hand follows CurrentMeasurementType and could return the extended
    // record's code.
    uint32_t softid = current_meas.mes_softid;
    int64_t point_id = 0;
    if (getMeasurementNodeIdForNode(&point_id, node_id, softid, EndPointNode, activeDbPath) != 1) {
        printf("created measurement node\n");
        // create_point has already put up its failure box, so this just leaves.
        if (!create_point(node_id, softid, true, &templ))
            return 0;
    }
    // create_point returns no id, so the lookup is repeated to fill point_id. Exactly one match is
    // required; otherwise the pop-up appears and nothing is stored.
    int n = getMeasurementNodeIdForNode(&point_id, node_id, softid, EndPointNode, activeDbPath);
    if (n != 1) {
        set_return_menu(NodeTreeMenu, nav.smenu);
        printf("multiChild 1 : nbre = %d\n", n);
        Popup_MultiChildNode();
        return 0;
    }
    MeasureNode point{};
    if (MeasNode_GetMeasureNode(point_id, &point, activeDbPath) != 0) {
        printf("%s: could not find measure node for node %" PRId64 ".\n", __func__, node_id);
        lookup_failed(node_id);
        return 0;
    }
    printf("Save static created measurement on survey. set current_meas.node_id = %" PRId64 "\n", point.node_id);
    (void)NodeTree_StoreMeasurementToNode(point);
    current_meas.node_id = point.node_id;
    // Ties the extended record to the point of its basic record, so that a later save of the timed
    // measurement can refer to it.
    current_ext_meas.basic_node_id = point.node_id;
    return 1;
}

// store.cpp: the measurement store.
//
// One call stores the measurement on hand under a measurement point: the
// point must expect the sensor type code of the measurement, the row goes
// in through the table module of its kind, the point's parent is collapsed
// in the position tree so that its branch is read again, and the kinds with
// alarms are checked against the point's alarms.  The operator sees the
// outcome as a pop-up, a message box or, after an alarm, the question that
// leads to the narrative list, with the key LED in the alarm's colour while
// it waits.  The screen to come back to is recorded before any of them.
#include "store/store.h"

#include "core/alarmled.h"
#include "core/kbled.h"
#include "core/localtime.h"
#include "db/database.h"
#include "db/node.h"
#include "db/numtext.h"
#include "db/tanktest.h"
#include "db/timestamp.h"
#include "display/language.h"
#include "gui/gui.h"
#include "gui/infoscreen.h"
#include "gui/navigation.h"
#include "gui/popup.h"
#include "gui/screen.h"
#include "state/measurement.h"
#include "store/alarm_check.h"
#include "store/kinds.h"
#include "store/postree.h"
#include "state/surveystate.h"

#include "design_ids.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

EventLogRecord current_event{};

namespace {

const char* text_of(GuiTextRef t) { return GuiLib_StructureText(t); }

// The parent's branch collapsed in the position tree; every outcome of the
// store presents its box or question as a new screen over the tree in the
// same key, so the tree is not drawn again for nothing.
void collapse_unsent(int64_t parent_id) { (void)NodeTree_CollapseTreeNodeCovered(parent_id); }

// The message box with texts on lines 3 to 5, left on show until a key.
void message_box(const char* line3, const char* line4, const char* line5)
{
    // In a survey the store has disabled the keys; the box needs them to
    // be closed, so they are enabled while it is on show.
    if (survey_active == 1)
        Gui_EnableAllKeys();
    InfoScreen_CreateMessageMenu("", "", line3, line4, line5, "", 1);
}

void box_parent_not_found()
{
    message_box(text_of(GuiText_CouldNotFindParent), text_of(GuiText_OfMeasureNode),
                text_of(GuiText_EventStoreFailed));  // "Could not find parent" ...
}

// The event of current_event for the point node_id, written for its
// parent; the parent's branch is collapsed.  The insert's result.
int32_t write_event(int64_t parent_id)
{
    current_event.node_id = parent_id;
    db_failure_reset();
    int rc = createEventLog(current_event, activeDbPath, 0);
    collapse_unsent(parent_id);
    if (rc == 0)
        Popup_Stored();
    else if (Store_LastWriteFull())
        message_box(text_of(GuiText_MemoryFull), text_of(GuiText_EventStoreFailed), "");  // "Memory full" ...
    else
        message_box(text_of(GuiText_EventQueryError), "", "");  // "Event query error."
    return rc;
}

// The screen a refusal or a failure box closes to: the survey screen in
// a survey (its point again), else the route tree.
int32_t refusal_return_menu()
{
    return survey_active == 1 ? static_cast<int32_t>(SurveyMenu) : static_cast<int32_t>(NodeTreeMenu);
}

}  // namespace

int32_t NodeTree_StoreMeasurementToNode(MeasureNode point) { return NodeTree_StoreMeasurementToNode(point, nullptr); }

int32_t NodeTree_StoreMeasurementToNode(MeasureNode point, const PointSettingsRead* settings)
{
    if (survey_active == 1)
        Gui_DisableAllKeys();

    NodeRecord node{};
    const int32_t node_rc = getNode(point.node_id, activeDbPath, &node);
    const MeasurementType type = CurrentMeasurementType;

    if (type == Event) {
        set_return_menu(tallowin_survey_active == 1 ? static_cast<int32_t>(TallowinMenu)
                            : survey_active == 1    ? static_cast<int32_t>(SurveyMenu)
                                                    : static_cast<int32_t>(nav.menu),
                        nav.smenu);
        NodeRecord again{};
        if (getNode(point.node_id, activeDbPath, &again) != 0) {
            printf("%s: Could not load node with ID %" PRId64 ")\n", __func__, point.node_id);
            box_parent_not_found();
            return -1;
        }
        current_event.ep_node_id = point.node_id;
        return write_event(again.node_parentid);
    }

    const MeasurementKind* kind = measurement_kind(type);
    if (!kind) {
        printf("Unknown measurement to store.\n");
        return node_rc;
    }

    int32_t return_menu = survey_active == 1 && !kind->return_in_survey ? static_cast<int32_t>(SurveyMenu)
                                                                        : static_cast<int32_t>(kind->return_menu);
    if (kind->lubrication && nav.fcalling_menu == static_cast<int32_t>(TallowinMenu))
        return_menu = TallowinMenu;
    set_return_menu(return_menu, nav.smenu);

    if (point.soft_id != kind->softid()) {
        printf(kind->refusal_line, __func__);
        set_return_menu(refusal_return_menu(), nav.smenu);
        if (kind->popup_refusal) {
            if (survey_active == 1)
                Gui_EnableAllKeys();
            Popup_WrongEndpointType();
        } else {
            message_box(text_of(GuiText_WrongMeasurementNode), text_of(GuiText_MeasurementStoreFailed),
                        "");  // "Wrong measurement node" ...
        }
        return node_rc;
    }

    const time_t datetime = kind->datetime();
    const AlarmQuantities v = kind->alarm_values ? kind->alarm_values() : AlarmQuantities{};
    char when[32] = "";
    (void)convertTimestampToString(datetime, when);
    NumLine line;
    numline_text(&line, __func__);
    numline_text(&line, ": insert measurement connected to NodeID ");
    numline_int(&line, point.node_id);
    numline_text(&line, " with time ");
    numline_text(&line, when);
    numline_text(&line, " and rms ");
    numline_fixed(&line, static_cast<double>(v.rms), 6);
    numline_text(&line, ".\n");
    numline_print(&line);
    db_failure_reset();
    const int rc = kind->insert(point.node_id);
    collapse_unsent(node.node_parentid);

    if (rc != 0) {
        printf("%s\n", kind->insert_failure_line);
        set_return_menu(refusal_return_menu(), nav.smenu);
        // "Memory full" or "Query error", then "Measurement store failed!"
        message_box(text_of(Store_LastWriteFull() ? GuiText_MemoryFull : GuiText_QueryError),
                    text_of(GuiText_MeasurementStoreFailed), "");
        return -1;
    }
    // The row is committed: the line that says so comes before anything
    // the operator sees of it.
    numline_text(&line, __func__);
    numline_text(&line, ": measurement stored under NodeID ");
    numline_int(&line, point.node_id);
    numline_text(&line, " with time ");
    numline_text(&line, when);
    numline_text(&line, ".\n");
    numline_print(&line);

    if (!kind->alarm_values) {
        if (survey_active == 1 && kind->survey_step)
            survey_item_increment_request = 1;
        Popup_Stored();
        return 0;
    }

    AlarmResultLevel level = AlarmNone;
    char detail[ALARM_TEXT_SIZE] = "";
    char title[ALARM_TEXT_SIZE] = "";
    const int alarm = CheckTriggeredAlarmForNodeID({
        .node_id = point.node_id,
        .values = v,
        .time = datetime,
        .answer = {.level = &level, .size = ALARM_TEXT_SIZE, .detail = detail, .title = title},
        .path = ROUTE_DB_PATH,
        .settings = settings,
    });
    if (alarm == 0) {
        kbled_off();
        if (survey_active == 1)
            survey_item_increment_request = 1;
        Popup_Stored();
        return 0;
    }
    if (kind->marks_alarm)
        current_meas.alarm_flag = 1;
    SetAlarmLed(level);
    if (survey_active == 1)
        survey_item_increment_request = 1;
    if (kind->lubrication && tallowin_survey_active != 0)
        Popup_Stored();
    else
        Popup_Question(title, detail, point.node_id);
    kbled_off();
    return 0;
}

int32_t NodeTree_StoreQVKMeasurementToNode(MeasureNode point)
{
    current_meas.node_id = point.node_id;
    current_meas.mes_flag = 0;
    db_failure_reset();
    if (createQvkIntervalDetailMeasurements(current_meas, activeDbPath) != 0) {
        printf("insert query failed.\n");
        return -1;
    }
    return 0;
}

int32_t NodeTree_StoreEventToNode(int64_t node_id)
{
    if (CurrentMeasurementType != Event) {
        printf("Unknown measurement to store.\n");
        return 0;
    }
    set_return_menu(survey_active == 1 ? static_cast<int32_t>(SurveyMenu) : static_cast<int32_t>(nav.menu), nav.smenu);
    NodeRecord node{};
    if (getNode(node_id, activeDbPath, &node) != 0) {
        box_parent_not_found();
        return -1;
    }
    return write_event(node.node_parentid);
}

int32_t NodeTree_StoreMessage(int64_t node_id, int32_t message_id)
{
    // The node and the narrative in one read transaction; the event's
    // insert ends it.
    const DbReadScope reads;
    NodeRecord node{};
    if (getNode(node_id, activeDbPath, &node) != 0) {
        box_parent_not_found();
        return -1;
    }
    NarrativeRecord narrative{};
    current_event.event_desc[0] = '\0';
    if (getNarrativeFromTable(message_id, activeDbPath, &narrative) == 1)
        (void)numtext_copy(current_event.event_desc, sizeof current_event.event_desc, narrative.text_utf8);
    current_event.mes_id = message_id;
    current_event.nar_id = message_id;
    char now[64] = "";
    (void)GetTimeStampString(now, sizeof now);
    time_t t = current_event.event_date;
    if (convertStringToTimestamp(&t, now) == 0)
        current_event.event_date = t;
    current_event.node_id = node.node_parentid;
    current_event.ep_node_id = node_id;
    NumLine line;
    numline_text(&line, __func__);
    numline_text(&line, ": messageid: ");
    numline_int(&line, message_id);
    numline_text(&line, ". Current time ");
    numline_text(&line, now);
    numline_text(&line, "\n");
    numline_print(&line);
    return createEventLog(current_event, activeDbPath, 1);
}

bool Store_LastWriteFull() { return db_last_failure() == SQLITE_FULL; }

void Measurement_StoreOrPickPoint()
{
    if (survey_active == 1)
        (void)NodeTree_StoreMeasurementToNode(current_measure_node);
    else
        (void)Screen_Open(NodeTreeMenu, 0);
}

double NodeTree_GetQvkIntervalMaxRMS(int64_t node_id) { return MeasQvkInterval_MaxRMSMaximum(node_id, activeDbPath); }
double NodeTree_GetQvkIntervalTimespan(int64_t node_id) { return MeasQvkInterval_Timespan(node_id, activeDbPath); }
double NodeTree_GetQvkIntervalRecords(int64_t node_id) { return MeasQvkInterval_Records(node_id, activeDbPath); }

int32_t NodeTree_CleanQvkIntervalMeasurements()
{
    return MeasQvkInterval_CleanMeasurements(QVK_PENDING_NODE, activeDbPath);
}

void Store_Reset() { current_event = EventLogRecord{}; }

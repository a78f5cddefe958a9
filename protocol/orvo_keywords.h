// orvo_keywords.h: the fixed words of the texts that cross the host ABI. The framework builds its
// command texts with the verbs, the hosts read commands by them, and components compare the
// keywords of the queries a parent sends; every side spells each word from here, and none
// writes it out itself. Plain character arrays, so the layer stays free of STL types.
#pragma once

// The verb that starts each command text a component sends with execute(text, 0).
inline constexpr const char kVerbPanelShow[] = "PS";
inline constexpr const char kVerbPanelShown[] = "ES";
inline constexpr const char kVerbPanelPopup[] = "PP";
inline constexpr const char kVerbPanelRemove[] = "PR";
inline constexpr const char kVerbPanelDestroy[] = "PD";
inline constexpr const char kVerbControlDisable[] = "CD";
inline constexpr const char kVerbControlEnable[] = "CE";
inline constexpr const char kVerbControlHide[] = "CH";
inline constexpr const char kVerbControlShow[] = "CS";
inline constexpr const char kVerbControlCreate[] = "CC";
inline constexpr const char kVerbTextPut[] = "TP";
inline constexpr const char kVerbTextGet[] = "TG";
inline constexpr const char kVerbMatchControlIds[] = "XI";
inline constexpr const char kVerbTimer[] = "ET";  // starts a timer, or stops it without interval
inline constexpr const char kVerbHostNotify[] = "HN";
inline constexpr const char kVerbNavigateAvailable[] = "NIA";
inline constexpr const char kVerbNavigate[] = "NA";
inline constexpr const char kVerbInfoPoll[] = "IP";
inline constexpr const char kVerbInfoRegister[] = "IR";
inline constexpr const char kVerbInfoUnregister[] = "IU";
inline constexpr const char kVerbInfoWrite[] = "IW";
inline constexpr const char kVerbRouterPoll[] = "RP";
inline constexpr const char kVerbRouterRegister[] = "RR";
inline constexpr const char kVerbRouterUnregister[] = "RU";
inline constexpr const char kVerbRouterCrosspoint[] = "RC";
inline constexpr const char kVerbRouterName[] = "RN";
inline constexpr const char kVerbRouterIndex[] = "RI";
inline constexpr const char kVerbRouterModify[] = "RM";
inline constexpr const char kVerbResolveInstance[] = "SD";
inline constexpr const char kVerbComponentEnd[] = "AS";  // the last command of every component

// The quoted last argument of IR and RR that adds the range to the registrations already held.
inline constexpr const char kRegisterAdd[] = "ADD";

// The commands of the queries a parent sends: return asks for the component's settings as
// name=value lines, _events and _commands for the event and command patterns it understands.
inline constexpr const char kParentReturn[] = "return";
inline constexpr const char kParentEvents[] = "_events";
inline constexpr const char kParentCommands[] = "_commands";
// The value of return that asks for every setting.
inline constexpr const char kParentReturnAll[] = "all";

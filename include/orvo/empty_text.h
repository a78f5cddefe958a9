// empty_text.h: the one shared empty text that unfilled fields of the decoders point at, so that
// reading any decoded field never yields a null pointer.
#pragma once

// A zero-length, zero-terminated text with static lifetime. Never written to.
char* emptyText();

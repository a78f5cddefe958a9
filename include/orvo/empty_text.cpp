#include "orvo/empty_text.h"

char* emptyText() {
    static char text[1] = {'\0'};
    return text;
}

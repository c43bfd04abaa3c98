// Everything the calculator is, without any window: field values, the
// calendar and score rules, and the calculator state with its handlers.
#pragma once

#include "announcement.h"
#include "calc_state.h"
#include "field_values.h"
#include "rules.h"
#include "session.h"
#include "user_edit.h"

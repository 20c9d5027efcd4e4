/* DWELL_CHECK node: step procedure over its context record. */
#include <stdlib.h>

#include "DWELL_CHECK.h"

_Static_assert(sizeof(DWELL_CHECK_ctx) == 9 * 4, "the context record is nine 32-bit words");

DWELL_CHECK_ctx *DWELL_CHECK_new_ctx(int client) {
  DWELL_CHECK_ctx *ctx = calloc(1, sizeof *ctx);
  if (ctx == NULL) return NULL;
  ctx->client = client;
  DWELL_CHECK_reset(ctx);
  return ctx;
}

void DWELL_CHECK_reset(DWELL_CHECK_ctx *ctx) {
  ctx->current_state = 0;
  DWELL_CHECK_reset_input(ctx);
}

void DWELL_CHECK_reset_input(DWELL_CHECK_ctx *ctx) { ctx->inputs_given = 0; }

void DWELL_CHECK_I_set(DWELL_CHECK_ctx *ctx, int value) {
  ctx->set = value;
  ctx->inputs_given = 1;
}

void DWELL_CHECK_I_second(DWELL_CHECK_ctx *ctx, int value) {
  ctx->second = value;
  ctx->inputs_given = 1;
}

void DWELL_CHECK_I_delay(DWELL_CHECK_ctx *ctx, int value) {
  ctx->delay = value;
  ctx->inputs_given = 1;
}

/* One instant of the automaton.
 *   any state, set:      count = delay, level = delay > 0
 *   state 0:             count = 0, level = false
 *   state 1, second:     level = count - 1 > 0, count = count - 1
 *   state 1, no second:  level = true, count kept
 *   state 2:             level = false; second clears the count
 * Then the output is reported, the state follows level (1 true, 2 false)
 * and the inputs of the instant are cleared.  A context in an unknown state
 * only gets its inputs cleared. */
void DWELL_CHECK_step(DWELL_CHECK_ctx *ctx) {
  switch (ctx->current_state) {
    case 0:
    case 1:
    case 2: break;
    default: DWELL_CHECK_reset_input(ctx); return;
  }

  if (ctx->set) {
    ctx->mem_count = ctx->delay;
    ctx->mem_level = ctx->delay > 0;
    ctx->level = ctx->mem_level;
  } else if (ctx->current_state == 0) {
    ctx->mem_count = 0;
    ctx->level = 0;
  } else if (ctx->current_state == 1) {
    if (ctx->second) {
      /* In state 1 the count is positive, so this cannot overflow. */
      ctx->mem_count = ctx->mem_count - 1;
      ctx->mem_level = ctx->mem_count > 0;
      ctx->level = ctx->mem_level;
    } else {
      ctx->level = 1;
    }
  } else {
    ctx->level = 0;
    if (ctx->second) ctx->mem_count = 0;
  }

  DWELL_CHECK_O_level(ctx->client, ctx->level);
  ctx->current_state = ctx->level ? 1 : 2;
  DWELL_CHECK_reset_input(ctx);
}

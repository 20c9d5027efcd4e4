/* DWELL_CHECK: one compiled reactive node and its calling convention.
 *
 *   inputs  set (bool), second (bool), delay (int)
 *   output  level (bool)
 *
 * When set is true, level becomes true if delay is positive and stays true
 * until the delay-th following instant where second is true, at which it
 * becomes false.
 *
 * Use: create a context once with DWELL_CHECK_new_ctx, then at each instant
 * give the inputs with the DWELL_CHECK_I_ setters and call DWELL_CHECK_step,
 * which reports the output through DWELL_CHECK_O_level.  The program that
 * uses the node supplies DWELL_CHECK_O_level.
 */
#ifndef DWELL_CHECK_H
#define DWELL_CHECK_H

#ifdef __cplusplus
extern "C" {
#endif

/* Context of one instance: nine 32-bit words, in this order. */
typedef struct {
  int client;        /* value given to DWELL_CHECK_new_ctx, passed to the output procedure */
  int current_state; /* 0 initial, 1 after a step with level true, 2 after level false */
  int inputs_given;  /* 1 once an input was given in this instant */
  int set;           /* input (bool) */
  int second;        /* input (bool) */
  int delay;         /* input */
  int mem_level;     /* true while the pending count is positive */
  int mem_count;     /* remaining count */
  int level;         /* output of the last step (bool) */
} DWELL_CHECK_ctx;

/* Zero-filled new context, reset; NULL when out of memory. */
DWELL_CHECK_ctx *DWELL_CHECK_new_ctx(int client);
void DWELL_CHECK_reset(DWELL_CHECK_ctx *ctx);
void DWELL_CHECK_reset_input(DWELL_CHECK_ctx *ctx);

void DWELL_CHECK_I_set(DWELL_CHECK_ctx *ctx, int value);
void DWELL_CHECK_I_second(DWELL_CHECK_ctx *ctx, int value);
void DWELL_CHECK_I_delay(DWELL_CHECK_ctx *ctx, int value);

/* One instant: computes level and calls DWELL_CHECK_O_level once. */
void DWELL_CHECK_step(DWELL_CHECK_ctx *ctx);

/* Output procedure, defined by the program using the node. */
void DWELL_CHECK_O_level(int client, int value);

#ifdef __cplusplus
}
#endif

#endif /* DWELL_CHECK_H */

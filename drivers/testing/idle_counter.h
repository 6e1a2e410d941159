/* The idle counter's platform part: asks, once, to be served while the host is idle, each time
 * calling IdleCounterServed. */
#pragma once

void IdleCounterAsk(void);
void IdleCounterServed(void);

// A quarter of the seeded sweep of placements (see testing/placementSweep.ts).
import { sweepShard } from "./testing/placementSweep";

sweepShard(3, 4);

import "./styles.css";
import { startApp } from "./app/start/startApp";

// Picture loading belongs to a feature; a test run reaches it through the print test handle.
void startApp({ testPictureLoader: () => import("./features/wizard/picture/raster").then((module) => module.loadRaster) });

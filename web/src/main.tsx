import "./styles.css";
import { startApp } from "./root/startApp";

// Picture loading and the templates transfer belong to features; a test run reaches them through
// the print test handle.
void startApp({
  testPictureLoader: () => import("./app/scan/picture/raster").then((module) => module.loadRaster),
  testTransferScreen: () => import("./features/transfer/testing/TransferTestScreen").then((module) => module.mountTransferTestScreen),
});

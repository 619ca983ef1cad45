import "./styles.css";
import { startApp } from "./root/startApp";

void startApp();

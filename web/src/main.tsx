import "./styles.css";
import { startApp } from "./app/start/startApp";

void startApp();

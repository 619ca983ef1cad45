import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles.css";

// Provisional start page until the web UI start-up lands.
function StartPage() {
  return <main className="p-8 text-lg">Tallyquill</main>;
}

const root = document.getElementById("root");
if (root) {
  document.title = "Tallyquill";
  createRoot(root).render(
    <StrictMode>
      <StartPage />
    </StrictMode>,
  );
}

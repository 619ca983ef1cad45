export * from "./tourStore";
export * from "./onboardingFlags";
